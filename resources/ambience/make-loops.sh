#!/usr/bin/env bash
# Synthesises the five ambience loops with the ffmpeg command line: make-loops.sh OUTPUT_FOLDER
# Every loop is LEN seconds of a stationary texture whose last XF seconds are cross-faded (equal power) over
# its first XF seconds, so the end runs straight into the beginning. The AAC encoder's priming and padding are
# recorded in the MP4 edit list, which the decoder honours, so the decoded length is exact.
set -euo pipefail
out=${1:?output folder}
mkdir -p "$out"
rate=48000
len=40
xf=3
total=$((len + xf))

# Seamless wrap of the filtered source [src] into [out].
wrap="asplit=3[a][b][c];\
[a]atrim=0:${xf},asetpts=N/SR/TB,afade=t=in:d=${xf}:curve=qsin[head];\
[b]atrim=${len}:${total},asetpts=N/SR/TB,afade=t=out:d=${xf}:curve=qsin[tail];\
[c]atrim=${xf}:${len},asetpts=N/SR/TB[body];\
[head][tail]amix=inputs=2:normalize=0[joint];\
[joint][body]concat=n=2:v=0:a=1"

make() {
  local name=$1 gain=$2 graph=$3
  ffmpeg -nostdin -hide_banner -loglevel error -y -filter_complex "${graph},volume=${gain}dB,${wrap}" \
    -t "$len" -ar "$rate" -ac 2 -c:a aac -b:a 128k "$out/$name.m4a.tmp.m4a"
  mv "$out/$name.m4a.tmp.m4a" "$out/$name.m4a"
}

# Rain on a window: pink noise shaped to a soft hiss with slow gusts, and scattered drops.
make ambience-rain 5 "anoisesrc=c=pink:r=${rate}:a=0.5:seed=11:d=${total},highpass=f=350,lowpass=f=7000,\
tremolo=f=0.13:d=0.35[hiss];\
aevalsrc='if(lt(random(0),0.0009),(random(1)-0.5)*0.9,0)|if(lt(random(2),0.0009),(random(3)-0.5)*0.9,0)':s=${rate}:d=${total},\
bandpass=f=2500:t=h:w=1800,aecho=0.6:0.3:18:0.3[drops];\
[hiss]pan=stereo|c0=c0|c1=c0[hs];[hs][drops]amix=inputs=2:normalize=0,volume=0.8"

# Vinyl: a quiet hiss, a low rumble and sparse clicks.
make ambience-vinyl 3 "anoisesrc=c=white:r=${rate}:a=0.05:seed=23:d=${total},lowpass=f=5000,pan=stereo|c0=c0|c1=c0[hiss];\
anoisesrc=c=brown:r=${rate}:a=0.25:seed=29:d=${total},lowpass=f=80,pan=stereo|c0=c0|c1=c0[rumble];\
aevalsrc='if(lt(random(0),0.00018),(random(1)-0.5)*1.6,0)|if(lt(random(2),0.00018),(random(3)-0.5)*1.6,0)':s=${rate}:d=${total},\
highpass=f=900[clicks];\
[hiss][rumble][clicks]amix=inputs=3:normalize=0"

# Fireplace: a brown-noise roar with crackles and pops.
make ambience-fireplace -2 "anoisesrc=c=brown:r=${rate}:a=0.6:seed=31:d=${total},lowpass=f=500,tremolo=f=0.4:d=0.3,\
pan=stereo|c0=c0|c1=c0[roar];\
aevalsrc='if(lt(random(0),0.0006),(random(1)-0.5)*1.4,0)|if(lt(random(2),0.0006),(random(3)-0.5)*1.4,0)':s=${rate}:d=${total},\
bandpass=f=1800:t=h:w=2500,aecho=0.5:0.2:6:0.4[crackle];\
[roar][crackle]amix=inputs=2:normalize=0"

# Café: a bright murmur of voices with slow swells and the odd cup.
make ambience-cafe 17 "anoisesrc=c=pink:r=${rate}:a=0.5:seed=41:d=${total},bandpass=f=700:t=h:w=900,\
tremolo=f=2.7:d=0.45,tremolo=f=0.21:d=0.3,pan=stereo|c0=c0|c1=0.9*c0[murmur];\
aevalsrc='if(lt(random(0),0.00004),1,0)':s=${rate}:d=${total},aecho=0.8:0.2:1:0.9,\
bandpass=f=4200:t=h:w=300,volume=6,pan=stereo|c0=0.6*c0|c1=c0[cups];\
[murmur][cups]amix=inputs=2:normalize=0,aecho=0.7:0.4:40|70:0.3|0.2"

# Pub: a lower, fuller crowd in a bigger room.
make ambience-pub 9 "anoisesrc=c=brown:r=${rate}:a=0.7:seed=53:d=${total},bandpass=f=450:t=h:w=700,\
tremolo=f=3.3:d=0.5,tremolo=f=0.17:d=0.35,pan=stereo|c0=c0|c1=0.95*c0[crowd];\
anoisesrc=c=pink:r=${rate}:a=0.2:seed=59:d=${total},bandpass=f=1200:t=h:w=800,tremolo=f=5.1:d=0.6,\
pan=stereo|c0=0.8*c0|c1=c0[chatter];\
[crowd][chatter]amix=inputs=2:normalize=0,aecho=0.8:0.5:60|95|130:0.35|0.25|0.15"
