#!/usr/bin/env bash
# Puts the Brotli C sources for the Windows build into DEST (default build/windows/brotli):
# Debian's source package of the same library the Linux build links, fetched with apt from the
# machine's own Debian archives (their deb lines, read as deb-src, in a private apt state, so
# the system's package lists stay as they are). apt checks the files against the signed index.
set -euo pipefail
dest=${1:?usage: fetch-brotli.sh DEST}
if [ -f "$dest/c/include/brotli/decode.h" ]; then exit 0; fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lists/partial" "$work/archives/partial" "$work/parts" "$work/src"
# deb822 files: the same entries with the source type; one-line files: deb -> deb-src.
for file in /etc/apt/sources.list.d/*.sources; do
  [ -f "$file" ] || continue
  sed -e 's/^Types:.*/Types: deb-src/' "$file" >"$work/parts/$(basename "$file")"
done
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$file" ] || continue
  sed -n -e 's/^deb \(.*\)/deb-src \1/p' "$file" >>"$work/parts/system.list"
done
apt_private=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$work/parts"
  -o "Dir::State::Lists=$work/lists" -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache="
  -o "Dir::Cache::Archives=$work/archives" -o "APT::Sandbox::User=root" -q)
apt-get "${apt_private[@]}" update >"$work/update.log" 2>&1 || {
  cat "$work/update.log" >&2
  exit 1
}
# The version the Linux build links first, then whatever else the archives offer (a security
# archive may list a source that it does not serve).
versions=$(
  dpkg-query -W -f='${source:Version}\n' libbrotli-dev 2>/dev/null || true
  apt-cache "${apt_private[@]}" showsrc brotli | sed -n 's/^Version: //p'
)
orig=
for version in $versions; do
  if (cd "$work/src" && apt-get "${apt_private[@]}" source --download-only "brotli=$version" \
    >"$work/source.log" 2>&1); then
    orig=$(ls "$work"/src/brotli_*.orig.tar.*)
    break
  fi
  rm -f "$work"/src/*
done
if [ -z "$orig" ]; then
  cat "$work/source.log" >&2
  exit 1
fi
mkdir -p "$dest.tmp"
tar -xf "$orig" -C "$dest.tmp" --strip-components=1
rm -rf "$dest"
mv "$dest.tmp" "$dest"
echo "brotli sources: $(basename "$orig") in $dest"
