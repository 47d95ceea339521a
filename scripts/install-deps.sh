#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Feeder Bench needs.
# Idempotent; run as root on Debian 12.
set -euo pipefail

PACKAGES=(
  # toolchain and test frameworks
  build-essential cmake ninja-build pkg-config clang-format
  # the fuzz targets: clang and its libFuzzer runtime
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # platform stand-ins
  libplist-dev nlohmann-json3-dev
  libjpeg62-turbo-dev libpng-dev libtiff-dev libgif-dev libimagequant-dev
  libexiv2-dev libqpdf-dev libpoppler-cpp-dev zlib1g-dev
  # independent readers used by the tests
  qpdf poppler-utils libtiff-tools libimage-exiftool-perl pngcheck python3
  # a comma-decimal locale, so that tests can prove written numbers ignore the locale
  locales-all
  # desktop front end and its headless test display
  qt6-base-dev qt6-base-dev-tools libgl-dev xvfb xauth
  libqt6svg6 fonts-dejavu-core fonts-noto-cjk
  # the standard dialogs (folder chooser, message boxes) in the interface language
  qt6-translations-l10n
  # SANE bridge
  libsane-dev sane-utils sane-airscan
  # file-manager reveal
  xdg-utils
  # the Debian package and its checks (dpkg-shlibdeps, lintian, AppStream, desktop entry);
  # util-linux's setpriv plays an ordinary user in the shared-installation tests
  dpkg-dev lintian appstream desktop-file-utils util-linux
  # the bare tools bench/tools_bench.sh compares whole runs with (cjpeg; img2pdf after
  # scanimage; tiffcp is in libtiff-tools)
  libjpeg-turbo-progs img2pdf
  # text recognition of searchable PDF pages, and the command-line recogniser the benchmark
  # compares with
  libtesseract-dev tesseract-ocr
  # recognition data: English, and every interface language the delivered edition (2) offers:
  # Chinese (traditional, simplified), Korean, German, French, Spanish, Italian, Russian,
  # Portuguese, Turkish
  tesseract-ocr-eng tesseract-ocr-chi-tra tesseract-ocr-chi-sim tesseract-ocr-kor
  tesseract-ocr-deu tesseract-ocr-fra tesseract-ocr-spa tesseract-ocr-ita tesseract-ocr-rus
  tesseract-ocr-por tesseract-ocr-tur
  # the tools bench/multipage_bench.sh compares with: img2pdf (scanimage and tiffcp come with
  # sane-utils and libtiff-tools), and GNU time for the peak memory of a run
  img2pdf time
)

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps.sh must run as root (try: sudo $0)" >&2
  exit 1
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "All packages already installed."
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"
