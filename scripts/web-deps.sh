#!/usr/bin/env bash
# Builds the libraries the web version links (SDL2, FreeType, SDL2_ttf, SDL2_image, SDL2_mixer, fmt, zlib)
# for WebAssembly with Debian's Emscripten, from Debian's own source packages. Nothing comes from
# anywhere but the machine's Debian mirror. The result is kept under ~/.cache/lairkeep/, keyed by
# the source versions, Emscripten's version and this script, and linked as build/web-deps/.
# Safe to run again: a finished build is reused.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
export NODE_PATH=/usr/share/nodejs
unset EM_CACHE

sources=(libsdl2 freetype libsdl2-ttf libsdl2-image libsdl2-mixer fmtlib zlib)
jobs="${WEB_DEPS_JOBS:-$(nproc)}"

if ! command -v emcc >/dev/null 2>&1; then
  echo "web-deps: emcc is missing; scripts/install-deps.sh --web installs it" >&2
  exit 1
fi

# A private deb-src list for the same mirrors the machine installs from: the machine's own
# apt setup stays as it is.
cache="${XDG_CACHE_HOME:-$HOME/.cache}/lairkeep"
apt_dir="$cache/apt-src"
mkdir -p "$apt_dir/lists/partial"
: >"$apt_dir/sources.list"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  sed -n 's/^deb \(\[[^]]*\] \)\{0,1\}\(https\{0,1\}:\/\/[^ ]*debian[^ ]*\) \([^ ]*\) \(.*\)$/deb-src \2 \3 \4/p' "$f" \
    | grep -v -- '-security' >>"$apt_dir/sources.list" || true
done
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  # deb822 stanzas: one deb-src line per URI and suite of every Debian stanza.
  awk '
    /^URIs:/ { uris = substr($0, 7) }
    /^Suites:/ { suites = substr($0, 9) }
    /^Components:/ { comps = substr($0, 13) }
    /^$/ { flush() }
    END { flush() }
    function flush(  u, s, nu, ns, i, j) {
      if (uris != "" && uris ~ /debian/ && uris !~ /security/) {
        nu = split(uris, u, " "); ns = split(suites, s, " ")
        for (i = 1; i <= nu; i++) for (j = 1; j <= ns; j++) print "deb-src " u[i] " " s[j] " " comps
      }
      uris = ""; suites = ""; comps = ""
    }' "$f" >>"$apt_dir/sources.list"
done
sort -u -o "$apt_dir/sources.list" "$apt_dir/sources.list"
if [ ! -s "$apt_dir/sources.list" ]; then
  echo "web-deps: no Debian mirror found in the machine's apt sources" >&2
  exit 1
fi
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$apt_dir/lists" -o Debug::NoDropPrivs=true -o APT::Sandbox::User=root)
apt-get "${apt_opts[@]}" -qq update

# The key: which sources, which compiler, which recipe.
versions=""
for s in "${sources[@]}"; do
  v="$(apt-cache "${apt_opts[@]}" showsrc "$s" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -1)"
  [ -n "$v" ] || { echo "web-deps: no source package $s on the mirror" >&2; exit 1; }
  versions+="$s=$v;"
done
key="$(printf '%s|%s|%s' "$versions" "$(emcc --version | head -1)" "$(sha256sum "$0" | cut -c1-64)" \
  | sha256sum | cut -c1-16)"
out="$cache/web-deps-$key"
mkdir -p "$root/build"
if [ -f "$out/.done" ]; then
  ln -sfn "$out" "$root/build/web-deps"
  echo "web-deps: up to date ($out)"
  exit 0
fi

echo "web-deps: building into $out"
rm -rf "$out"
mkdir -p "$out/src" "$out/build" "$out/prefix"
cd "$out/src"
apt-get "${apt_opts[@]}" -qq source --download-only "${sources[@]}" >/dev/null
for dsc in *.dsc; do
  name="${dsc%%_*}"
  dpkg-source --no-check -x "$dsc" "$name" >/dev/null
done

prefix="$out/prefix"
common=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix"
  -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF)

build() {  # name, cmake options...
  local name="$1"
  shift
  echo "web-deps: $name"
  mkdir -p "$out/build/$name"
  (cd "$out/build/$name" &&
    emcmake cmake "$out/src/$name" "${common[@]}" "$@" >configure.log 2>&1 &&
    emmake make -j"$jobs" >build.log 2>&1 &&
    make install >install.log 2>&1) || {
    echo "web-deps: $name failed; see $out/build/$name/*.log" >&2
    tail -20 "$out/build/$name"/*.log >&2
    exit 1
  }
}

# The game draws and mixes on the main thread in the browser: no threads in SDL.
build libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
# Save codes are deflated, and FreeType reads gzip with the same zlib (its own inner copy would
# clash with it). zlib's own configure builds the static library alone.
echo "web-deps: zlib"
(cd "$out/src/zlib" &&
  emconfigure ./configure --static --prefix="$prefix" >configure.log 2>&1 &&
  emmake make -j"$jobs" libz.a >build.log 2>&1 &&
  make install >install.log 2>&1) || {
  echo "web-deps: zlib failed; see $out/src/zlib/*.log" >&2
  tail -20 "$out/src/zlib"/*.log >&2
  exit 1
}
build freetype -DFT_REQUIRE_ZLIB=TRUE -DZLIB_ROOT="$prefix" -DFT_DISABLE_BZIP2=TRUE -DFT_DISABLE_PNG=TRUE \
  -DFT_DISABLE_HARFBUZZ=TRUE -DFT_DISABLE_BROTLI=TRUE
build libsdl2-ttf -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
  -DSDL2_DIR="$prefix/lib/cmake/SDL2"
# Screenshots are written as PNG: stb reads and miniz writes, so no libpng is needed.
image_off=()
for f in AVIF BMP GIF JPG JXL LBM PCX PNM QOI SVG TGA TIF WEBP XCF XPM XV; do image_off+=("-DSDL2IMAGE_$f=OFF"); done
build libsdl2-image -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON "${image_off[@]}" -DSDL2_DIR="$prefix/lib/cmake/SDL2"
# The game makes its own sounds: the mixer needs no decoder.
build libsdl2-mixer -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON -DSDL2_DIR="$prefix/lib/cmake/SDL2"
build fmtlib -DFMT_DOC=OFF -DFMT_TEST=OFF -DFMT_INSTALL=ON

rm -rf "$out/src"
echo "$versions" >"$out/.done"
ln -sfn "$out" "$root/build/web-deps"
echo "web-deps: done ($out)"
