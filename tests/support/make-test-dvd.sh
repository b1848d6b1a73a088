#!/usr/bin/env bash
# Makes one small test DVD for the DVD tests: make-test-dvd.sh DISC FOLDER
# writes the disc folder FOLDER/disc (with VIDEO_TS) and, where the disc has
# one, its image FOLDER/disc.iso.
# Clips are ffmpeg test patterns at 352x288 (PAL) or 352x240 (NTSC) and a low
# bit rate, so a disc is a few megabytes. Needs ffmpeg, spumux, dvdauthor and
# genisoimage.
set -euo pipefail

disc=$1
out=$2
work=$out/work
mkdir -p "$work"
cd "$work"

# clip NAME SECONDS pal|ntsc|pal-full AUDIO...  where AUDIO is
# codec:channels[:bit rate] (ac3:2, ac3:6, mp2:2, pcm_dvd:2, dca:6:768k; the
# bit rate defaults to 192k); each track plays its own tone.
clip() {
    local name=$1 seconds=$2 standard=$3
    shift 3
    local size=352x288 rate=25 target=pal-dvd
    local bits=400k maxrate=2000k
    if [ "$standard" = ntsc ]; then size=352x240; rate=30000/1001; target=ntsc-dvd; fi
    if [ "$standard" = pal-full ]; then size=720x576; bits=4000k; maxrate=8000k; fi
    local inputs=(-f lavfi -i "testsrc2=size=$size:rate=$rate:duration=$seconds")
    local maps=(-map 0:v)
    local codecs=()
    local n=0
    for track in "$@"; do
        n=$((n + 1))
        local codec channels audio_bits
        IFS=: read -r codec channels audio_bits <<< "$track"
        inputs+=(-f lavfi -i "sine=frequency=$((220 * n)):sample_rate=48000:duration=$seconds")
        maps+=(-map "$n:a")
        codecs+=(-c:a:$((n - 1)) "$codec" -ac:a:$((n - 1)) "$channels" -b:a:$((n - 1)) "${audio_bits:-192k}")
        # FFmpeg's DTS encoder is still marked experimental.
        if [ "$codec" = dca ]; then codecs+=(-strict experimental); fi
    done
    ffmpeg -hide_banner -nostdin -loglevel error -y "${inputs[@]}" "${maps[@]}" -target "$target" -s "$size" \
        -aspect 4:3 -b:v "$bits" -maxrate "$maxrate" -bufsize 1835k -g 12 "${codecs[@]}" "$name.mpg"
}

# subpictures IN OUT STREAM START END X Y W H COLOUR: adds one sub-picture
# stream with a single opaque block shown from START to END.
subpictures() {
    local in=$1 result=$2 stream=$3 start=$4 end=$5 x=$6 y=$7 w=$8 h=$9 colour=${10}
    ffmpeg -hide_banner -nostdin -loglevel error -y -f lavfi -i "color=c=$colour:s=${w}x${h},format=rgba" \
        -frames:v 1 "sub$stream.png"
    cat > "sub$stream.xml" <<XML
<subpictures><stream><spu start="$start" end="$end" image="sub$stream.png" xoffset="$x" yoffset="$y"/></stream></subpictures>
XML
    spumux -s "$stream" "sub$stream.xml" < "$in" > "$result" 2> "spumux$stream.log"
}

author() {
    VIDEO_FORMAT=$1 dvdauthor -o "$out/disc" -x dvd.xml > dvdauthor.log 2>&1
}

image() {
    genisoimage -quiet -dvd-video -V QUENRA_TEST -o "$out/disc.iso" "$out/disc"
}

case "$disc" in
two-title-sets)
    # Set 1: three AC-3 tracks (en stereo, de 5.1, a code outside the
    # language table) and two sub-picture tracks; titles of 35 s in three
    # cells with their own clocks (4 chapters), 9 s, and 15 s in one cell.
    # Set 2: one MP2 track (fr); titles of 11 s and 12 s.
    clip a1 12 pal ac3:2 ac3:6 ac3:2
    clip a2 12 pal ac3:2 ac3:6 ac3:2
    clip a3 11 pal ac3:2 ac3:6 ac3:2
    clip b 9 pal ac3:2 ac3:6 ac3:2
    clip c 15 pal ac3:2 ac3:6 ac3:2
    clip d 11 pal mp2:2
    clip e 12 pal mp2:2
    subpictures a1.mpg a1s.mpg 0 00:00:02.00 00:00:04.00 96 224 160 32 white
    subpictures a1s.mpg a1ss.mpg 1 00:00:05.00 00:00:06.00 32 32 96 24 yellow
    cat > dvd.xml <<XML
<dvdauthor>
 <vmgm/>
 <titleset>
  <titles>
   <audio lang="en"/><audio lang="de"/><audio lang="qq"/>
   <subpicture lang="en"/><subpicture lang="de"/>
   <pgc><vob file="a1ss.mpg" chapters="0,0:06"/><vob file="a2.mpg" chapters="0"/><vob file="a3.mpg" chapters="0"/></pgc>
   <pgc><vob file="b.mpg"/></pgc>
   <pgc><vob file="c.mpg"/></pgc>
  </titles>
 </titleset>
 <titleset>
  <titles>
   <audio lang="fr"/>
   <pgc><vob file="d.mpg"/></pgc>
   <pgc><vob file="e.mpg"/></pgc>
  </titles>
 </titleset>
</dvdauthor>
XML
    author PAL
    image
    ;;
ntsc)
    # NTSC, one MP2 track (en): titles of 11 s and 6 s, also as an image.
    clip f 11 ntsc mp2:2
    clip g 6 ntsc mp2:2
    cat > dvd.xml <<XML
<dvdauthor>
 <vmgm/>
 <titleset>
  <titles>
   <audio lang="en"/>
   <pgc><vob file="f.mpg"/></pgc>
   <pgc><vob file="g.mpg"/></pgc>
  </titles>
 </titleset>
</dvdauthor>
XML
    author NTSC
    image
    ;;
all-short)
    # Two titles of 3 s and 4 s.
    clip h 3 pal ac3:2
    clip i 4 pal ac3:2
    cat > dvd.xml <<XML
<dvdauthor>
 <vmgm/>
 <titleset>
  <titles>
   <audio lang="en"/>
   <pgc><vob file="h.mpg"/></pgc>
   <pgc><vob file="i.mpg"/></pgc>
  </titles>
 </titleset>
</dvdauthor>
XML
    author PAL
    ;;
lpcm-dts)
    # PAL, one 12 s title with an LPCM track (en, stereo, 220 Hz) and a DTS
    # track (de, 5.1, 440 Hz, the tone in the centre channel).
    clip n 12 pal pcm_dvd:2 dca:6:768k
    cat > dvd.xml <<XML
<dvdauthor>
 <vmgm/>
 <titleset>
  <titles>
   <audio lang="en"/><audio lang="de"/>
   <pgc><vob file="n.mpg"/></pgc>
  </titles>
 </titleset>
</dvdauthor>
XML
    author PAL
    ;;
fuzz-seed)
    # For the DVD fuzz target, not the tests: an 11 s title of a flat picture
    # at a very low bit rate and quiet mono sound, so that the whole disc
    # fits in a fuzzer input of a few hundred kilobytes.
    ffmpeg -hide_banner -nostdin -loglevel error -y -f lavfi -i "color=c=gray:s=352x240:r=30000/1001:d=11" \
        -f lavfi -i "anullsrc=r=48000:cl=mono" -t 11 -target ntsc-dvd -s 352x240 -aspect 4:3 -b:v 20k \
        -maxrate 200k -bufsize 1835k -g 15 -c:a mp2 -ac 1 -b:a 32k m.mpg
    cat > dvd.xml <<XML
<dvdauthor>
 <vmgm/>
 <titleset>
  <titles>
   <audio lang="en"/>
   <pgc><vob file="m.mpg"/></pgc>
  </titles>
 </titleset>
</dvdauthor>
XML
    author NTSC
    ;;
bench)
    # For bench/dvd-vs-handbrake, not the tests: full-size PAL, one AC-3
    # track; titles of 60 s, 20 s and 15 s.
    clip j 60 pal-full ac3:2
    clip k 20 pal-full ac3:2
    clip l 15 pal-full ac3:2
    cat > dvd.xml <<XML
<dvdauthor>
 <vmgm/>
 <titleset>
  <titles>
   <audio lang="en"/>
   <pgc><vob file="j.mpg" chapters="0,0:20,0:40"/></pgc>
   <pgc><vob file="k.mpg"/></pgc>
   <pgc><vob file="l.mpg"/></pgc>
  </titles>
 </titleset>
</dvdauthor>
XML
    author PAL
    image
    ;;
*)
    echo "unknown disc $disc" >&2
    exit 2
    ;;
esac
cd "$out"
rm -rf "$work"
