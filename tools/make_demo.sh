#!/usr/bin/env bash
# Makes a small demo library from generated material only: songs with Korean
# tags and covers (MP3, WMA, WAV), photos (large JPEGs, one turned by its EXIF
# orientation, a PNG) and a short video with a Korean SAMI subtitle in CP949.
# Usage: tools/make_demo.sh DIR   (leaves DIR/음악, DIR/사진, DIR/동영상)
set -euo pipefail
out=${1:?folder}
music=$out/음악 photos=$out/사진 video=$out/동영상
mkdir -p "$music" "$photos" "$video"
ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }

ff -f lavfi -i "gradients=s=600x600:c0=0x1d3557:c1=0xe63946:d=1" -frames:v 1 "$out/cover.png"
song() { # file title artist album frequency
  local args=(-f lavfi -i "sine=frequency=$5:duration=20")
  case "$1" in
    *.mp3) ff "${args[@]}" -i "$out/cover.png" -map 0 -map 1 -c:a libmp3lame -b:a 128k -c:v png \
             -disposition:v attached_pic -id3v2_version 3 \
             -metadata title="$2" -metadata artist="$3" -metadata album="$4" "$music/$1" ;;
    *.wma) ff "${args[@]}" -c:a wmav2 -b:a 96k -metadata title="$2" -metadata artist="$3" \
             -metadata album="$4" "$music/$1" ;;
    *.wav) ff "${args[@]}" -c:a pcm_s16le -metadata title="$2" -metadata artist="$3" \
             -metadata album="$4" "$music/$1" ;;
  esac
}
song "01 아침 햇살.mp3" "아침 햇살" "한빛 악단" "거실 음악회" 440
song "02 비 오는 거리.mp3" "비 오는 거리" "한빛 악단" "거실 음악회" 523
song "03 바다 바람.wma" "바다 바람" "푸른 물결" "여름 노래" 392
song "04 저녁 노을.wav" "저녁 노을" "노을 밴드" "하루의 끝" 330

i=0
for source in testsrc2 gradients=c0=0x1d3557:c1=0xa8dadc rgbtestsrc smptehdbars smptebars pal75bars pal100bars yuvtestsrc \
    gradients=c0=0x264653:c1=0xe9c46a gradients=c0=0x6a4c93:c1=0x8ac926:type=radial; do
  i=$((i + 1))
  case "$source" in *=*) size=":s=4000x3000" ;; *) size="=s=4000x3000" ;; esac
  ff -f lavfi -i "$source$size" -frames:v 1 -q:v 3 "$photos/사진 $(printf %02d $i).jpg"
done
ff -f lavfi -i "gradients=s=1920x1080:c0=0x2a9d8f:c1=0xf4a261" -frames:v 1 "$photos/그림.png"
# A portrait taken with the camera turned: stored sideways, EXIF orientation 6.
ff -f lavfi -i "testsrc2=s=3000x2000" -frames:v 1 -q:v 3 "$out/sideways.jpg"
python3 - "$out/sideways.jpg" "$photos/세로 사진.jpg" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
tiff = b'MM\x00\x2a' + struct.pack('>I', 8) + struct.pack('>H', 1) \
     + struct.pack('>HHIHH', 0x0112, 3, 1, 6, 0) + struct.pack('>I', 0)
app1 = b'Exif\x00\x00' + tiff
open(sys.argv[2], 'wb').write(data[:2] + b'\xff\xe1' + struct.pack('>H', len(app1) + 2) + app1 + data[2:])
PY
rm "$out/sideways.jpg" "$out/cover.png"

ff -f lavfi -i "testsrc=s=640x360:d=8" -f lavfi -i "sine=frequency=600:duration=8" \
   -c:v mpeg4 -q:v 5 -c:a aac -shortest "$video/거실 영상.mp4"
cat <<'SMI' | iconv -f UTF-8 -t CP949 > "$video/거실 영상.smi"
<SAMI>
<HEAD><TITLE>거실 영상</TITLE></HEAD>
<BODY>
<SYNC Start=0><P Class=KRCC>나리온에 오신 것을 환영합니다
<SYNC Start=4000><P Class=KRCC>리모컨으로 모든 것을 즐기세요
<SYNC Start=8000><P Class=KRCC>&nbsp;
</BODY>
</SAMI>
SMI
du -sh "$out"
