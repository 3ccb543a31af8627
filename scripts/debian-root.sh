# Throwaway Debian roots for the stages that test on a system other than this one; sourced, needs root.
# The bare base root of each release, the downloaded packages and the compiler cache are kept in
# TESSARINE_DEBIAN_CACHE (default /var/cache/tessarine), so later roots start in seconds; each root itself is
# new and removed on exit (TESSARINE_DEBIAN_KEEP=1 keeps it, to look into a failure).

debian_cache=${TESSARINE_DEBIAN_CACHE:-/var/cache/tessarine}
debian_root=
debian_mounts=()

debian_unmount() {
    for ((i = ${#debian_mounts[@]} - 1; i >= 0; i--)); do
        umount -l "${debian_mounts[i]}" 2>/dev/null || true
    done
    debian_mounts=()
}

debian_cleanup() {
    debian_unmount
    if [ -z "$debian_root" ]; then
        return
    elif [ "${TESSARINE_DEBIAN_KEEP:-}" = 1 ]; then
        echo "== root kept in $debian_root (TESSARINE_DEBIAN_KEEP=1)"
    else
        rm -rf --one-file-system "$debian_root"
    fi
}

debian_bind() { # source target
    mkdir -p "$2"
    mount --bind "$1" "$2"
    debian_mounts+=("$2")
}

# debian_new_root CODENAME [adopt]: a fresh root made from the cached base (made once, from the archive this
# machine's apt already uses), with a clone of the committed tree in /src and apt's downloads kept in the cache.
# With adopt, the root debian_set_aside left, packages installed, if there is one.
debian_new_root() {
    local codename=$1 adopt=${2:-} base="$debian_cache/$1-base" ready="$debian_cache/$1-ready" mirror lock
    if ! command -v debootstrap >/dev/null; then
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
    fi
    mkdir -p "$debian_cache/$codename-archives/partial" "$debian_cache/ccache"
    # The background preparation and a stage may both get here first.
    exec {lock}>"$base.lock"
    flock "$lock"
    if [ ! -f "$base/.complete" ]; then
        echo "== $codename: making the base root (once)"
        mirror=${TESSARINE_DEBIAN_MIRROR:-$(scripts/debian-mirror)}
        rm -rf "$base"
        debootstrap --variant=minbase "$codename" "$base" "$mirror"
        touch "$base/.complete"
    fi
    exec {lock}>&-

    debian_root=$(mktemp -d "/var/tmp/tessarine-$codename.XXXXXX")
    trap debian_cleanup EXIT
    if [ "$adopt" = adopt ] && [ -d "$ready" ]; then
        echo "== $codename: the root prepared in the background, now in $debian_root"
        rmdir "$debian_root"
        mv "$ready" "$debian_root"
        rm -rf --one-file-system "$debian_root/src"
    else
        echo "== $codename: fresh root in $debian_root"
        cp -a "$base/." "$debian_root/"
        rm -f "$debian_root/.complete"
    fi
    git clone -q "file://$PWD" "$debian_root/src"
    cp /etc/resolv.conf "$debian_root/etc/resolv.conf"
    echo 'Binary::apt::APT::Keep-Downloaded-Packages "true";' >"$debian_root/etc/apt/apt.conf.d/10keep"
    debian_bind "$debian_cache/$codename-archives" "$debian_root/var/cache/apt/archives"
    debian_bind "$debian_cache/ccache" "$debian_root/ccache"
    mount -t proc proc "$debian_root/proc" && debian_mounts+=("$debian_root/proc")
    debian_bind /dev "$debian_root/dev"
    debian_bind /dev/pts "$debian_root/dev/pts"
    mount -t tmpfs tmpfs "$debian_root/dev/shm" && debian_mounts+=("$debian_root/dev/shm")
}

# debian_set_aside CODENAME: keeps this root, unmounted, for the next debian_new_root CODENAME adopt; it is
# used once and then removed like any other root. Only the last one set aside is kept.
debian_set_aside() {
    local ready="$debian_cache/$1-ready"
    debian_unmount
    rm -rf --one-file-system "$ready"
    mv "$debian_root" "$ready"
    debian_root=
}

# in_root COMMANDS: runs bash commands in the root's /src with a clean environment.
in_root() {
    chroot "$debian_root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive CCACHE_DIR=/ccache CI="${CI:-}" bash -c "set -euo pipefail; cd /src; $1"
}

# Re-runs the calling script as root through sudo when needed.
debian_need_root() {
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { echo "$(basename "$0"): needs root (or sudo) for debootstrap and chroot" >&2; exit 1; }
        exec sudo DEBIAN_FRONTEND=noninteractive "$0" "$@"
    fi
}
