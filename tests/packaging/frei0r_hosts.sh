# The filter in ffmpeg, melt and gst-launch-1.0 on the same inputs with the same values, raw
# RGBA frames out: sourced by the clean-root test on the build machine (with FREI0R_PATH at the
# build tree's filter) and inside the root (with the packaged filter from the system's folder),
# so that both sides run exactly these commands.
# frei0r_hosts OUT_DIR writes OUT_DIR/ffmpeg.rgba, melt.rgba and gst.rgba (two 320x240 frames
# each) and OUT_DIR/input.png, melt's input.
frei0r_hosts() {
  local out=$1
  # Horizontal Scale 120 %, Vertical Scale 90 %, Tile Size about 18 %, Rotation 30 degrees,
  # Cut Tiles on.
  ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=320x240:rate=25 -frames:v 2 \
    -vf "format=rgba,frei0r=filter_name=tesselon:filter_params=0.6|0.45|0.3|0.08333333|y|n|0.5" \
    -f rawvideo -pix_fmt rgba "$out/ffmpeg.rgba"

  ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=320x240 -frames:v 1 "$out/input.png"
  printf '%s\n' description=check frame_rate_num=25 frame_rate_den=1 width=320 height=240 progressive=1 \
    sample_aspect_num=1 sample_aspect_den=1 display_aspect_num=4 display_aspect_den=3 colorspace=709 \
    >"$out/profile"
  # melt 7.12 now and then, on a heavily loaded machine, ends with status 0 before its consumer
  # has written a single frame, or waits for that consumer for ever (its main thread alone left,
  # asleep); such a run says nothing about the filter, so it is tried once more. A run takes about
  # a second: one still going after two minutes is stopped (timeout signals it by its PID).
  local attempt status
  for attempt in 1 2; do
    status=0
    timeout -k 10 120 melt -quiet -profile "$out/profile" "avformat:$out/input.png" in=0 out=1 \
      -filter frei0r.tesselon 0=0.6 1=0.45 2=0.3 3=0.08333333 \
      -consumer "avformat:$out/melt.rgba" f=rawvideo pix_fmt=rgba an=1 real_time=-1 || status=$?
    # 124 and 137: stopped, or killed when it did not stop.
    case $status in
      0) [ -s "$out/melt.rgba" ] && break ;;
      124 | 137) echo "melt was still running after two minutes; stopped" >&2 ;;
      *) echo "melt failed with status $status" >&2; return 1 ;;
    esac
  done

  gst-launch-1.0 -q videotestsrc num-buffers=2 pattern=zone-plate kx2=20 ky2=20 kt=1 \
    ! video/x-raw,format=RGBA,width=320,height=240 \
    ! frei0r-filter-kz-tesselon horizontal-scale=0.6 vertical-scale=0.45 tile-size=0.3 rotation=0.08333333 \
    ! filesink "location=$out/gst.rgba"

  local name
  for name in ffmpeg melt gst; do
    [ "$(stat -c %s "$out/$name.rgba")" -eq $((2 * 320 * 240 * 4)) ] || {
      echo "$name wrote $(stat -c %s "$out/$name.rgba") bytes, not two 320x240 RGBA frames" >&2
      return 1
    }
  done
}
