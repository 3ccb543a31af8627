# Sourced by the build scripts: sets `launcher` to the CMake arguments that compile through ccache when it is
# installed, with paths taken relative to the checkout so that another clone of the tree (a CI run) reuses
# the same cache entries.
launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
fi
