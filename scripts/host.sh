# What this host can run, and how each Windows build is run under Wine. Sourced by the
# other scripts; the one place that knows either.
#
#   ORV_FORCE_WIN64=1   treat the host as one that cannot execute 32-bit code, so that
#                       the 64-bit path can be tried on any host
#
# orv_host_runs_i386            true when 32-bit x86 programs run natively here; when not,
#                               ORV_I386_REASON says why
# orv_use_wine win32|win64 DIR  exports the Wine of that architecture (WINEARCH, WINELOADER,
#                               WINEPREFIX, defaulting to DIR/wineprefix) and sets ORV_WINE
#                               to the loader to start programs and wineboot with

# A complete static i386 Linux program of 96 bytes that exits with status 42: an ELF
# header, one loadable segment, then mov ebx,42; mov eax,1 (exit); int 0x80.
orv_i386_probe='\x7f\x45\x4c\x46\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08\x60\x00\x00\x00\x60\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00\xbb\x2a\x00\x00\x00\xb8\x01\x00\x00\x00\xcd\x80'

# Found by trying: the kernel may have IA-32 emulation off (every i386 execve then fails
# with "Exec format error") whatever uname says. A qemu-i386 handler registered with
# binfmt_misc would run the probe too, but far too slowly for Wine, so it does not count.
orv_probe_i386() {
  if [ "${ORV_FORCE_WIN64:-0}" = 1 ]; then
    ORV_I386_REASON="ORV_FORCE_WIN64=1 is set"
    return 1
  fi
  if [ "$(uname -m)" != x86_64 ] && [ "$(uname -m)" != i686 ]; then
    ORV_I386_REASON="this is not an x86 machine ($(uname -m))"
    return 1
  fi
  local binfmt
  for binfmt in /proc/sys/fs/binfmt_misc/qemu-i386 /proc/sys/fs/binfmt_misc/qemu-i386-static; do
    if [ -f "$binfmt" ] && head -1 "$binfmt" | grep -qx enabled; then
      ORV_I386_REASON="i386 programs run here only under emulation ($binfmt)"
      return 1
    fi
  done
  local probe status error
  probe=$(mktemp "${TMPDIR:-/tmp}/orv-i386-probe.XXXXXX") || { ORV_I386_REASON="cannot write a probe file"; return 1; }
  printf "$orv_i386_probe" >"$probe" && chmod +x "$probe"
  error=$("$probe" 2>&1 >/dev/null)
  status=$?
  rm -f "$probe"
  [ $status -eq 42 ] && return 0
  ORV_I386_REASON="this host cannot execute 32-bit code: a static i386 program failed (status $status${error:+: ${error##*: }})"
  return 1
}

ORV_I386_RUNS=  # the probe's answer, found once per shell and never taken from the environment
orv_host_runs_i386() {
  if [ -z "${ORV_I386_RUNS:-}" ]; then
    if orv_probe_i386; then ORV_I386_RUNS=yes; else ORV_I386_RUNS=no; fi
  fi
  [ "$ORV_I386_RUNS" = yes ]
}

# Debian's wine wrapper picks the 32-bit loader whenever it is installed, even where it
# cannot run, so each build names its loader itself.
orv_use_wine() {
  local arch=$1 dir=$2 package
  case $arch in
    win32) ORV_WINE=/usr/lib/wine/wine package=wine32:i386 ;;
    win64) ORV_WINE=/usr/lib/wine/wine64 package=wine64 ;;
    *) echo "host: unknown Windows architecture '$arch' (win32 or win64)" >&2; return 2 ;;
  esac
  if [ ! -x "$ORV_WINE" ]; then
    echo "host: $ORV_WINE is missing (Debian's $package package)" >&2
    return 1
  fi
  export WINEARCH=$arch WINELOADER=$ORV_WINE WINEPREFIX=${WINEPREFIX:-$dir/wineprefix}
}
