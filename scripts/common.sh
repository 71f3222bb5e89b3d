# Shared by scripts/run and scripts/test: installs what the build needs and builds.
# shellcheck shell=bash

project_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Everything the program, its tests and its benchmarks need, from Debian 12's archive.
required_packages=(
    cmake ninja-build g++ pkg-config
    libwxgtk3.2-dev libwxgtk-webview3.2-dev libcurl4-openssl-dev libpcre2-dev
    libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
    xvfb xauth xdotool x11-utils fonts-noto-cjk libgl1-mesa-dri xdg-utils procps elfutils libglib2.0-bin
    librsvg2-bin libwebkit2gtk-4.0-dev libgtk-3-dev libx11-dev
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav gstreamer1.0-pulseaudio pulseaudio
    pulseaudio-utils
    mutter xwayland dbus-bin dbus-daemon
    openbox icewm xfwm4 kwin-x11 at-spi2-core libatk-adaptor python3 python3-pyatspi playerctl orca speech-dispatcher
    zlib1g-dev
    desktop-file-utils appstream dpkg-dev lintian man-db
    clang libclang-rt-14-dev clang-format
    ffmpeg mpv haxe
)
# npm fetches the Flash-content emulator when the build is configured; a Node.js that brings its own npm will do.
command -v npm >/dev/null 2>&1 || required_packages+=(npm)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo "$@"
    fi
}

install_missing_packages() {
    local missing=() package
    for package in "${required_packages[@]}" "$@"; do
        if [ "$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)" != installed ]; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# configure_and_build BUILD_DIR [extra cmake arguments...]
# Optimised, with debug information enough for backtraces with file and line (-g1): the full information about
# variables and types made the build a third slower.
configure_and_build() {
    local build_dir=$1
    shift
    cmake -S "$project_root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" "$@"
    cmake --build "$build_dir"
}
