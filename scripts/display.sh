# Sourced: gives the Windows programs one X display for the whole run (without a
# DISPLAY, a private Xvfb stopped when the calling script exits), and a way to wait
# for a window on it.
if [[ -z ${DISPLAY:-} ]]; then
  rqx_display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$rqx_display_file" >/dev/null 2>&1 &
  rqx_xvfb_pid=$!
  trap 'kill $rqx_xvfb_pid 2>/dev/null || true; rm -f "$rqx_display_file"' EXIT
  for _ in $(seq 100); do [[ -s $rqx_display_file ]] && break; sleep 0.1; done
  export DISPLAY=:$(head -n1 "$rqx_display_file")
fi

# Prints the first window on the display titled exactly $1, waiting up to 30 s for
# one to appear; fails when none does.
rqx_wait_for_window() {
  local windows
  for _ in $(seq 300); do
    if windows=$(xdotool search --name "^$1\$" 2>/dev/null) && [[ -n $windows ]]; then
      echo "${windows%%$'\n'*}"
      return 0
    fi
    sleep 0.1
  done
  return 1
}
