#!/usr/bin/env bash
# Writes the small images of known pixels that image_test.cpp decodes: 16 × 16 in
# four 8 × 8 quadrants, red, green and blue on top of a transparent fourth (black
# where the format has no alpha). Needs ImageMagick.
set -euo pipefail
cd "$(dirname "$0")"
src=$(mktemp --suffix=.png)
trap 'rm -f "$src"' EXIT
convert -size 16x16 xc:none \
  -fill '#ff0000' -draw 'rectangle 0,0 7,7' \
  -fill '#00ff00' -draw 'rectangle 8,0 15,7' \
  -fill '#0000ff' -draw 'rectangle 0,8 7,15' \
  "$src"
convert "$src" -define png:color-type=6 quads.png
convert "$src" -background black -flatten -quality 100 -sampling-factor 1x1 quads.jpg
convert "$src" quads.gif
convert "$src" -define bmp:format=bmp4 quads.bmp
convert "$src" -background black -flatten -type truecolor bmp3:quads24.bmp
convert "$src" -background black -flatten -type palette bmp3:quads4.bmp
convert "$src" -define webp:lossless=true quads.webp
