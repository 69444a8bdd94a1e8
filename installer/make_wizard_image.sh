#!/bin/sh
# Draws the picture on the left of the installer's first and last page
# (164 x 314 pixels, 24-bit BMP): the program icon's traffic light on the dark
# ground of its window. The .bmp is kept in the repository, so the package
# build needs no ImageMagick; res/make_icon.sh runs this after drawing the icon.
set -eu
cd "$(dirname "$0")"
convert -size 164x314 gradient:'#2b2d31'-'#1e1f22' \
  \( '../res/kadenzwacht.ico[0]' -resize 128x128 \) -gravity north -geometry +0+40 -composite \
  -fill '#c9ced4' -font DejaVu-Sans -pointsize 17 -gravity north -annotate +0+190 'Kadenzwacht' \
  -fill '#8a8f96' -font DejaVu-Sans -pointsize 11 -annotate +0+218 'Sprechtempo und' -annotate +0+234 'Sprechmelodie' \
  -type TrueColor -alpha off BMP3:wizard.bmp
