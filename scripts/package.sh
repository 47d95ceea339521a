#!/usr/bin/env bash
# Builds the Debian package feederbench_<version>_<arch>.deb (Release build, both data sources)
# and checks it: the AppStream metainfo must validate and lintian must report no error.
# The package is left in the build folder (default build-package/).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${FB_PACKAGE_BUILD_DIR:-build-package}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFEEDERBENCH_TESTS=OFF \
  -DFEEDERBENCH_DESKTOP=ON -DFEEDERBENCH_SANE=ON -DFEEDERBENCH_SANITIZE=OFF
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/feederbench_*.deb
(cd "$build" && cpack -G DEB)
deb=$(ls "$build"/feederbench_*.deb)

appstreamcli validate --no-net "$build/frontends/desktop/org.zelvora.feederbench.metainfo.xml"
desktop-file-validate "$build/frontends/desktop/feederbench.desktop"
# Errors fail the check; warnings and notes are shown.
lintian --fail-on error --info "$deb"
echo "Package: $deb"
