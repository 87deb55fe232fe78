#!/bin/sh
# Writes N small tagged audio files into DIR for scan_bench: a mix of MP3,
# FLAC, Ogg Vorbis and M4A of three seconds each, ten tracks to an album
# folder, with title, artist, album, album artist, track and year tags.
# Every album has a cover picture of its own (a noisy 500 by 500 JPEG, as
# large as a real one), embedded in its MP3, FLAC and M4A files; the Ogg
# files go without, as the ffmpeg command cannot embed one there.
# Four short clips are encoded once; every file is a tagged copy of one of
# them, made with the ffmpeg command, one command per album folder and
# several albums at a time.
set -eu

if [ $# -ge 1 ] && [ "$1" = "--album" ]; then
  # Internal: --album BASE DIR N ALBUM writes the tracks of one album.
  base=$2 dir=$3 count=$4 album=$5
  artist=$((album % 97))
  folder="$dir/Artist $artist/Album $album"
  mkdir -p "$folder"
  cover=$(mktemp "$base/cover.XXXXXX.jpg")
  ffmpeg -nostdin -loglevel error -y -f lavfi \
    -i "color=c=0x$(printf '%06x' $((album * 2654435761 % 16777216))):s=500x500,noise=alls=40:all_seed=$album" \
    -frames:v 1 -q:v 3 "$cover"
  set -- -nostdin -loglevel error -y -i "$base/clip.mp3" -i "$base/clip.flac" -i "$base/clip.ogg" -i "$base/clip.m4a" \
    -i "$cover"
  i=$((album * 10))
  end=$((i + 10))
  [ "$end" -gt "$count" ] && end=$count
  while [ "$i" -lt "$end" ]; do
    kind=$((i % 4))
    case $kind in
      0) ext=mp3 ;;
      1) ext=flac ;;
      2) ext=ogg ;;
      *) ext=m4a ;;
    esac
    track=$((i % 10 + 1))
    picture=""
    [ "$kind" != 2 ] && picture="-map 4:v -disposition:v:0 attached_pic"
    # shellcheck disable=SC2086
    set -- "$@" -map "$kind:a" $picture -c copy \
      -metadata "title=Song $i" -metadata "artist=Artist $artist" \
      -metadata "album=Album $album" -metadata "album_artist=Artist $artist" \
      -metadata "track=$track" -metadata "date=$((2000 + album % 20))" \
      "$folder/$track - Song $i.$ext"
    i=$((i + 1))
  done
  ffmpeg "$@"
  rm -f "$cover"
  exit 0
fi

if [ $# -ne 2 ]; then
  echo "usage: $0 DIR N" >&2
  exit 2
fi
dir=$1
count=$2
jobs=$(nproc 2>/dev/null || echo 4)

mkdir -p "$dir"
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT

clip="-f lavfi -i sine=frequency=330:duration=3:sample_rate=44100"
ffmpeg -nostdin -loglevel error -y $clip -c:a libmp3lame -b:a 128k "$base/clip.mp3"
ffmpeg -nostdin -loglevel error -y $clip -c:a flac "$base/clip.flac"
ffmpeg -nostdin -loglevel error -y $clip -c:a libvorbis -q:a 2 "$base/clip.ogg"
ffmpeg -nostdin -loglevel error -y $clip -c:a aac -b:a 96k "$base/clip.m4a"

albums=$(((count + 9) / 10))
seq 0 $((albums - 1)) | xargs -P "$jobs" -n 1 sh "$0" --album "$base" "$dir" "$count"
echo "wrote $count files into $dir"
