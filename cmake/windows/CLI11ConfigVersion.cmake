# Debian's package of the build machine, whatever version it has (bookworm's satisfies the project).
set(PACKAGE_VERSION_COMPATIBLE TRUE)
