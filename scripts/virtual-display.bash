# Sourced by the scripts that give a program a virtual X display of its own (Xvfb).
# start_virtual_display starts one on a free display number, in a session of its own so that
# Ctrl+C in a terminal does not reach it, exports DISPLAY and keeps the server's process id in
# virtual_display; it fails when the server does not start. close_virtual_display ends it.
# TP_SCREEN_SIZE (width x height, 1920x1080 unless set) is the size of its screen.

start_virtual_display() {
  local display_file number
  display_file=$(mktemp)
  setsid Xvfb -displayfd 3 -screen 0 "${TP_SCREEN_SIZE:-1920x1080}x24" +extension GLX +extension RANDR -noreset -nolisten tcp \
    3>"$display_file" >/dev/null 2>&1 &
  virtual_display=$!
  for _ in $(seq 200); do
    [[ -s $display_file ]] && break
    sleep 0.05
  done
  number=$(head -n 1 "$display_file")
  rm -f "$display_file"
  [[ -n $number ]] || return 1
  export DISPLAY=":$number"
}

close_virtual_display() {
  [[ -n ${virtual_display:-} ]] || return 0
  kill "$virtual_display" 2>/dev/null || true
  wait "$virtual_display" 2>/dev/null || true
  virtual_display=
}
