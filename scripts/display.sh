# shellcheck shell=bash
# Sourced: gives the Windows programs one X display for the whole run and a way to
# wait for a window on it. Without a DISPLAY it starts a private Xvfb, which
# rqx_stop_display stops: when the calling script exits, or, where that script
# sets an EXIT trap of its own, when the trap calls it. Fails, saying so, when
# the Xvfb does not start.
rqx_xvfb_pid=
rqx_stop_display() {
  if [[ -n $rqx_xvfb_pid ]]; then
    kill "$rqx_xvfb_pid" 2>/dev/null || true
    wait "$rqx_xvfb_pid" 2>/dev/null || true
    rqx_xvfb_pid=
  fi
}
if [[ -z ${DISPLAY:-} ]]; then
  rqx_display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$rqx_display_file" >/dev/null 2>&1 &
  rqx_xvfb_pid=$!
  trap rqx_stop_display EXIT
  for _ in $(seq 100); do
    [[ -s $rqx_display_file ]] && break
    kill -0 "$rqx_xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  rqx_display=$(head -n1 "$rqx_display_file")
  rm -f "$rqx_display_file"
  if [[ -z $rqx_display ]]; then
    echo "display.sh: Xvfb did not start: it gave no display number within 10 s" >&2
    rqx_stop_display
    return 1
  fi
  export DISPLAY=":$rqx_display"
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
