#!/bin/sh
# Draws the program icon, a traffic light, and writes kadenzwacht.ico with
# 32-bit images of 256, 128, 64, 48, 32, 24 and 16 pixels. The .ico is kept in
# the repository, so the build itself needs no ImageMagick; run this script
# again only when the artwork changes.
set -eu
cd "$(dirname "$0")"

# One 256-pixel master on a transparent ground: a dark housing with rounded
# corners and a light rim, three lamps with a darker ring and a small
# highlight each, so the shape still reads at 16 pixels. The lamps stand as in
# the main window: red at the top, green in the middle, yellow at the bottom.
convert -size 256x256 xc:none \
  -fill '#3a3f45' -stroke '#c9ced4' -strokewidth 8 \
  -draw 'roundrectangle 60,8 196,248 36,36' \
  -stroke '#1e2226' -strokewidth 6 \
  -fill '#e53935' -draw 'circle 128,56 128,90' \
  -fill '#43a047' -draw 'circle 128,128 128,162' \
  -fill '#fdd835' -draw 'circle 128,200 128,234' \
  -stroke none -fill '#ffffff80' \
  -draw 'circle 116,44 116,54' \
  -draw 'circle 116,116 116,126' \
  -draw 'circle 116,188 116,198' \
  -depth 8 -define icon:auto-resize=256,128,64,48,32,24,16 \
  kadenzwacht.ico

# The installer's welcome and finish picture shows this icon: drawn again with
# it, so that the two never show different lights.
sh ../installer/make_wizard_image.sh
