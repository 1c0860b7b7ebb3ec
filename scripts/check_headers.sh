#!/usr/bin/env bash
# Each folder's private headers stay inside it: no other folder of src/ or apps/
# includes them (tests may, to set up what they check). The list below is the
# folders' own word on what is private; a header not listed is public.
set -euo pipefail
cd "$(dirname "$0")/.."

private_headers=(
  net/direct_sockets.h    # the bindings are the network folder's business
  net/proxy_sockets.h
  net/stub_sockets.h
  net/host_resolver.h
  net/wsa_errors.h
  ipc/channel.h           # a connection's framing, shared by client and server
  ipc/frame.h
  protocols/http_load_state.h
  document/html_stream_state.h
)

status=0
for header in "${private_headers[@]}"; do
  folder=${header%%/*}
  [ -f "src/$header" ] || { echo "check_headers: src/$header is listed but missing"; status=1; }
  while IFS= read -r user; do
    case $user in
      src/"$folder"/*) ;;
      *) echo "check_headers: $user includes $header, which is private to src/$folder"
         status=1 ;;
    esac
  done < <(grep -rlF "#include \"$header\"" src apps || true)
done
[ "$status" -eq 0 ] && echo "check_headers: private headers stay in their folders"
exit "$status"
