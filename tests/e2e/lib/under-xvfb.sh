# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the end-to-end scripts. `under_xvfb "TOOLS" "$0" "$@"` checks that xvfb-run and TOOLS are
# installed and runs the calling script again inside a fresh X server; inside it, it returns at once.
under_xvfb() {
  [ -n "${E2E_INSIDE_X:-}" ] && return 0
  local tools=$1 script=$2
  shift 2
  for tool in xvfb-run $tools; do
    command -v "$tool" >/dev/null || { echo "$tool fehlt (scripts/install-deps)" >&2; exit 1; }
  done
  export E2E_INSIDE_X=1
  # -noreset: otherwise the server starts anew whenever its last client goes, and a window manager that
  # connects just then finds no display.
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash "$script" "$@"
}
