#!/bin/sh
# Judges on Linux the CD audio that the conversion and the raw encoder made of sox's WAV
# files: the length the conversion announced, the tone's frequency and loudness against the
# input's, and, for the file that was CD audio already, every byte. Exit 77 (skipped)
# without sox or the files.
dir="$1"
command -v sox >/dev/null 2>&1 || { echo "sox not found: skipped"; exit 77; }
[ -f "$dir/s16_22050_mono.wav" ] || { echo "no $dir/s16_22050_mono.wav (sox missing at configure time): skipped"; exit 77; }
. "$(dirname "$0")/../support/judges.sh"

# stat_value KEY SOX-ARGS...: one value that sox's stat effect (among SOX-ARGS) reports.
stat_value() {
  key="$1"; shift
  sox "$@" 2>&1 | awk -F: -v k="$key" '$1 == k { gsub(/ /, "", $2); print $2 }'
}

# tone_hz SOX-ARGS...: the left channel's frequency from its rising zero crossings.
tone_hz() {
  sox "$@" -t dat - remix 1 | awk '!/^;/ { if (seen && prev < 0 && $2 >= 0) n++; prev = $2; seen = 1; t = $1 }
                                   END { if (t > 0) printf "%.1f\n", n / t }'
}

bad=0
for name in s16_22050_mono u8_11025_stereo s24_32000_mono s16_44100_stereo; do
  raw="$dir/$name.raw"
  if [ ! -f "$raw" ] || [ ! -f "$dir/$name.size" ]; then
    echo "$name: nothing converted"; bad=1; continue
  fi
  announced=$(cat "$dir/$name.size")
  cd_args="-t raw -r 44100 -e signed -b 16 -c 2 -L $raw"
  samples=$(stat_value "Samples read" $cd_args -n stat)
  # stat reads interleaved stereo as one signal, which puts its rough frequency at about
  # 1/sqrt(2) of the tone: the frequency is taken from the left channel alone. Its estimate
  # (slope over amplitude) reads linear interpolation from 11,025 Hz about 1.3 % high, so
  # the tone is also measured by its zero crossings, and only those judge that file.
  freq=$(stat_value "Rough   frequency" $cd_args -n remix 1 stat)
  crossings=$(tone_hz $cd_args)
  rms_out=$(stat_value "RMS     amplitude" $cd_args -n stat)
  rms_in=$(stat_value "RMS     amplitude" "$dir/$name.wav" -n stat)
  tolerance=0.1
  # Linear interpolation from 11,025 Hz loses about 0.22 dB at 1 kHz.
  [ "$name" = u8_11025_stereo ] && tolerance=0.3
  awk -v s="$samples" -v a="$announced" -v f="$freq" -v z="$crossings" -v o="$rms_out" -v i="$rms_in" \
      -v t="$tolerance" -v n="$name" 'BEGIN {
      ok = 1
      if (s == "" || f == "" || z == "" || o == "" || i == "") { print n ": sox reported nothing"; exit 1 }
      g = n == "u8_11025_stereo" ? z : f
      db = 20 * log(o / i) / log(10)
      if (s * 2 != a) { print n ": " s " samples read, the conversion announced " a " bytes"; ok = 0 }
      if (n == "s16_22050_mono" && s != 176400) { print n ": " s " samples read, not 176400"; ok = 0 }
      if (g < 990 || g > 1010) { print n ": rough frequency " f " Hz"; ok = 0 }
      if (z < 990 || z > 1010) { print n ": " z " Hz by zero crossings"; ok = 0 }
      if (db < -t || db > t) { print n ": RMS " o " against " i " (" db " dB)"; ok = 0 }
      if (ok) printf "%s: %d samples, rough frequency %d Hz, %.1f Hz by zero crossings, RMS %+.3f dB\n", n, s, f, z, db
      exit !ok }' || bad=1
done
if sox "$dir/s16_44100_stereo.wav" -t raw - | cmp - "$dir/s16_44100_stereo.raw"; then
  echo "s16_44100_stereo: byte for byte as sox decodes it"
else
  bad=1
fi
judges_end $bad
