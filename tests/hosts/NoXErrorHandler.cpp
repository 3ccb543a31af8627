// Windows has no X server whose errors could end the host.
void ignoreXErrors() {}
