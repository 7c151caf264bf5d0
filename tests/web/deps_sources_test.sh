#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# scripts/web-deps reads the machine's apt sources again as deb-src entries (same archives, suites
# and keys): each form of entry apt takes, and what must be left out.
# Usage: deps_sources_test.sh PATH/TO/web-deps
set -euo pipefail
webdeps=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fails=0
check() {  # what, expected file, got file
  if ! diff -u "$2" "$3" > "$dir/diff"; then
    echo "FAIL: $1"; cat "$dir/diff"; fails=$((fails + 1))
  else
    echo "ok: $1"
  fi
}

mkdir -p "$dir/in"
cat > "$dir/in/debian.sources" <<'SRC'
Types: deb
# a comment inside the stanza stays
URIs: http://archive.example/debian
Suites: bookworm bookworm-updates
Components: main contrib
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb deb-src
URIs: http://both.example/debian
Suites: bookworm
Components: main

Types: deb-src
URIs: http://sources-only.example/debian
Suites: bookworm
Components: main

Types: deb
URIs: http://off.example/debian
Suites: bookworm
Components: main
Enabled: No

types: deb
uris: http://lower.example/debian
suites: bookworm
components: main
enabled: yes
signed-by:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBFxZ9FABEADPEDN1
 -----END PGP PUBLIC KEY BLOCK-----
SRC
cat > "$dir/want.sources" <<'SRC'
Types: deb-src
# a comment inside the stanza stays
URIs: http://archive.example/debian
Suites: bookworm bookworm-updates
Components: main contrib
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://both.example/debian
Suites: bookworm
Components: main

Types: deb-src
uris: http://lower.example/debian
suites: bookworm
components: main
enabled: yes
signed-by:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBFxZ9FABEADPEDN1
 -----END PGP PUBLIC KEY BLOCK-----

SRC
cat > "$dir/in/sources.list" <<'SRC'
deb [arch=amd64 signed-by=/etc/apt/keyrings/k.gpg] http://one.example/debian bookworm main
# deb http://commented.example/debian bookworm main
deb-src http://already.example/debian bookworm main
   deb http://indented.example/debian bookworm-security main contrib
debian-is-not-a-type http://x.example/ bookworm main
SRC
cat > "$dir/want.list" <<'SRC'
deb-src [arch=amd64 signed-by=/etc/apt/keyrings/k.gpg] http://one.example/debian bookworm main
deb-src http://indented.example/debian bookworm-security main contrib
SRC

"$webdeps" --derive-sources "$dir/out" "$dir/in/sources.list" "$dir/in/debian.sources" "$dir/in/missing.list"
check "deb822 stanzas: deb again as deb-src, fields and inline keys kept, disabled and source-only ones left out" \
  "$dir/want.sources" "$dir/out/sources.list.d/debian.sources"
check "one-line entries: deb lines as deb-src with their options, comments and deb-src lines left out" \
  "$dir/want.list" "$dir/out/sources.list"

# Nothing to read from: a failure that says so, not an empty source list.
printf 'Types: deb\nURIs: http://off.example/\nSuites: x\nComponents: main\nEnabled: false\n' > "$dir/in/off.sources"
if "$webdeps" --derive-sources "$dir/none" "$dir/in/off.sources" 2> "$dir/err"; then
  echo "FAIL: sources with no enabled deb archive were taken"; fails=$((fails + 1))
else
  echo "ok: sources with no enabled deb archive are refused"
fi

echo "$((3 - fails)) passed, $fails failed"
[ $fails = 0 ]
