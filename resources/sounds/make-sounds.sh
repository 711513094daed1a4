#!/usr/bin/env bash
# Synthesises the two pop-up sounds with the ffmpeg command line: make-sounds.sh OUTPUT_FOLDER
# Both are 48 kHz stereo 16-bit WAV. The raw oscillators run at a multiple of that rate and are resampled down,
# so the pulse and saw edges do not alias; each sound is then brought to a peak of -1.5 dBFS (measured on a
# first float pass), which leaves room below -1 dBFS after the 16-bit rounding.
set -euo pipefail
out=${1:?output folder}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rate=48000
peak_target=-1.5

render() {
  local name=$1 seconds=$2 graph=$3
  local raw="$work/$name.f32.wav"
  ffmpeg -nostdin -hide_banner -loglevel error -y -filter_complex "$graph,aresample=${rate},atrim=0:${seconds}" \
    -ac 2 -c:a pcm_f32le "$raw"
  local peak
  peak=$(ffmpeg -nostdin -hide_banner -i "$raw" -af astats=measure_perchannel=none -f null - 2>&1 \
    | awk '/Overall/ {overall=1} overall && /Peak level dB/ {print $NF; exit}')
  local gain
  gain=$(awk -v p="$peak" -v t="$peak_target" 'BEGIN {printf "%.3f", t - p}')
  ffmpeg -nostdin -hide_banner -loglevel error -y -i "$raw" -af "volume=${gain}dB" -c:a pcm_s16le \
    -fflags +bitexact -flags:a +bitexact "$out/$name.wav.tmp.wav"
  mv "$out/$name.wav.tmp.wav" "$out/$name.wav"
}

# Dub siren, 1.5 s: a pulse wave (duty 0.32) whose pitch an LFO of 5.5 Hz sweeps by ±320 Hz around a centre
# that climbs from 700 Hz, gated for the first 0.86 s; then a feedback echo (a repeat every 0.16 s, each 0.7 of
# the one before and darker than the dry signal) bouncing between the channels, and the whole fading out over
# its last 0.5 s. The phase is the integral of the frequency, in cycles; the feedback is written out as its taps.
osr=384000
siren_phase="(700*t+130*t*t-320/(2*PI*5.5)*cos(2*PI*5.5*t))"
siren_gate="min(1,t/0.01)*if(lt(t,0.86),1,max(0,1-(t-0.86)/0.04))"
render dub-siren 1.5 "aevalsrc='(if(lt(mod(${siren_phase},1),0.32),1,-1)+0.36)*${siren_gate}':s=${osr}:d=1.5,\
aresample=${rate},highpass=f=90,lowpass=f=5200,asplit=3[dry][wl][wr];\
[wl]lowpass=f=2400,aecho=0:1:160|480|800:0.7|0.34|0.17,volume=0.9[el];\
[wr]lowpass=f=2000,aecho=0:1:320|640|960:0.49|0.24|0.12,volume=0.9[er];\
[dry]asplit=2[dl][dr];\
[dl][el]amix=inputs=2:normalize=0[left];[dr][er]amix=inputs=2:normalize=0[right];\
[left][right]join=inputs=2:channel_layout=stereo,afade=t=out:st=1.0:d=0.5:curve=qsin"

# Oi! shout, 0.6 s: four detuned sawtooth buzzes (a small crowd: three around one pitch and one lower) on a
# pitch that rises and falls like a shout, each through two banks of formant band-passes, one for "o" and one
# for "i", cross-faded from the first to the second between 0.16 s and 0.34 s; a breath of band-passed noise
# at the onset and under the vowel; a quick attack and a release over the last 0.2 s.
bsr=192000
shout_phase() { echo "($1*(195*t-50*0.6/PI*cos(PI*t/0.6)))"; }
saw() { echo "(2*mod($(shout_phase "$1"),1)-1)"; }
shout_env="min(1,t/0.025)*if(lt(t,0.4),1,max(0,1-(t-0.4)/0.2))"
o_gain="if(lt(t,0.16),1,if(lt(t,0.34),0.5+0.5*cos(PI*(t-0.16)/0.18),0))"
i_gain="if(lt(t,0.16),0,if(lt(t,0.34),0.5-0.5*cos(PI*(t-0.16)/0.18),1))"
vowel() { # label F1 W1 G1 F2 W2 G2 F3 W3 G3 gain-expression
  echo "[$1]asplit=3[$1a][$1b][$1c];\
[$1a]bandpass=f=$2:t=h:w=$3,volume=$4[$1A];[$1b]bandpass=f=$5:t=h:w=$6,volume=$7[$1B];\
[$1c]bandpass=f=$8:t=h:w=$9,volume=${10}[$1C];\
[$1A][$1B][$1C]amix=inputs=3:normalize=0,volume=eval=frame:volume='${11}'"
}
render oi-shout 0.6 "aevalsrc='(0.8*$(saw 1)+0.6*$(saw 1.013))*${shout_env}|(0.8*$(saw 0.988)+0.6*$(saw 0.84))*${shout_env}':\
s=${bsr}:n=256:d=0.6,lowpass=f=5000,asplit=2[o][i];\
$(vowel o 560 110 1 880 130 0.8 2450 180 0.3 "$o_gain")[ov];\
$(vowel i 340 80 0.8 2150 170 2.6 2950 220 1.2 "$i_gain")[iv];\
anoisesrc=c=white:r=${bsr}:a=0.5:seed=7:d=0.6:n=256,bandpass=f=2600:t=h:w=2400,\
volume=eval=frame:volume='(0.5*exp(-t/0.04)+0.06)*${shout_env}',pan=stereo|c0=c0|c1=c0[breath];\
[ov][iv][breath]amix=inputs=3:normalize=0,highpass=f=120"
