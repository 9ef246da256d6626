#!/usr/bin/env bash
# Makes the updater that a maker hands to players from the two new game files, in one
# command, without touching the checkout. See usage() below or run it with --help.
set -euo pipefail

usage() {
  cat <<'EOF'
usage: scripts/release.sh --med PATH --readme PATH [--out DIR]
                          [--pkcs12 FILE --password-file FILE | --key PEM --cert PEM]
                          [--timestamp URL]

Packs the new md_scr2.med and readme.txt with the optimal packer, checks that each
payload unpacks to exactly its file, builds the 32-bit updater with them, signs it
when a certificate is given, and writes updater.exe and updater.exe.sha256 into DIR
(default: dist/ in the checkout). Nothing is written into DIR unless all of it worked.

  --med PATH            the new md_scr2.med, byte for byte as players should get it
  --readme PATH         the new readme.txt, likewise (an empty file is fine)
  --out DIR             where updater.exe and updater.exe.sha256 go (default dist/)
  --pkcs12 FILE         the maker's code-signing certificate and key, PKCS#12 (.pfx, .p12)
  --password-file FILE  the file whose first line is the password of the PKCS#12 file
                        (or of an encrypted --key)
  --key PEM --cert PEM  the same as a PEM key and a PEM certificate; the certificate
                        file may carry the issuing chain after the certificate
  --timestamp URL       an RFC 3161 time-stamping server, so that the signature stays
                        valid after the certificate expires (needs the network)
  --help                this text

Signing uses Authenticode with SHA-256. The signing time is SOURCE_DATE_EPOCH when it
is set, otherwise now: with the same files, certificate and SOURCE_DATE_EPOCH, and no
timestamp, two runs give the same bytes. The signature is verified before the files are
written. Without a certificate the updater is not signed, and Windows warns players
about an unknown publisher when they start it.

Exit status: 0 done, 2 bad input (a file, an option or a certificate), 1 anything else.
Environment: RELEASE_BUILD_DIR (default build/release) and RELEASE_TOOL_BUILD_DIR
(default build/release-tool) are the build folders it makes and reuses; PAYLOAD names
a payload tool to use instead of building one.
EOF
}

# The largest file a payload carries: its header holds the size as a signed 32-bit number.
readonly max_size=2147483647

bad() {
  echo "release: $*" >&2
  exit 2
}
die() {
  echo "release: $*" >&2
  exit 1
}
say() { echo "release: $*"; }

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

med='' readme='' out='' pkcs12='' password_file='' key='' cert='' timestamp=''
while (($# > 0)); do
  option=$1
  case $option in
    --help | -h)
      usage
      exit 0
      ;;
    --med | --readme | --out | --pkcs12 | --password-file | --key | --cert | --timestamp)
      { (($# >= 2)) && [[ $2 != --* ]]; } || bad "$option needs a value (see --help)"
      [[ -n $2 ]] || bad "$option is empty"
      case $option in
        --med) med=$2 ;;
        --readme) readme=$2 ;;
        --out) out=$2 ;;
        --pkcs12) pkcs12=$2 ;;
        --password-file) password_file=$2 ;;
        --key) key=$2 ;;
        --cert) cert=$2 ;;
        --timestamp) timestamp=$2 ;;
      esac
      shift 2
      ;;
    *) bad "unknown argument '$option' (see --help)" ;;
  esac
done

[[ -n $med ]] || bad "--med PATH is missing: the new md_scr2.med (see --help)"
[[ -n $readme ]] || bad "--readme PATH is missing: the new readme.txt (see --help)"

# A file given on the command line must be a regular file that opens for reading.
check_file() {
  local option=$1 path=$2
  [[ -e $path || -L $path ]] || bad "$option $path: no such file"
  [[ -e $path ]] || bad "$option $path: a link to nothing"
  [[ ! -d $path ]] || bad "$option $path: a folder, not a file"
  [[ -f $path ]] || bad "$option $path: not a regular file"
  { : <"$path"; } 2>/dev/null || bad "$option $path: cannot be read (permission denied)"
}

# A file to carry: a readable file no larger than a payload holds.
check_source() {
  local option=$1 path=$2 size
  check_file "$option" "$path"
  size=$(stat -L -c %s -- "$path")
  ((size <= max_size)) ||
    bad "$option $path: $size bytes, more than a payload can carry ($max_size bytes, 2 GiB less one byte)"
}

check_source --med "$med"
check_source --readme "$readme"

signing=''
if [[ -n $pkcs12 || -n $key || -n $cert ]]; then
  signing=yes
  if [[ -n $pkcs12 ]]; then
    [[ -z $key && -z $cert ]] || bad "give either --pkcs12 or --key and --cert, not both"
    [[ -n $password_file ]] || bad "--pkcs12 needs --password-file FILE with the PKCS#12 password"
    check_file --pkcs12 "$pkcs12"
  else
    [[ -n $key ]] || bad "--cert needs --key PEM, the certificate's private key"
    [[ -n $cert ]] || bad "--key needs --cert PEM, the code-signing certificate"
    check_file --key "$key"
    check_file --cert "$cert"
  fi
  [[ -z $password_file ]] || check_file --password-file "$password_file"
else
  [[ -z $password_file ]] || bad "--password-file goes with --pkcs12 or --key"
  [[ -z $timestamp ]] || bad "--timestamp needs a certificate to sign with (--pkcs12 or --key and --cert)"
fi
if [[ -n $timestamp && ! $timestamp =~ ^https?://[^[:space:]]+$ ]]; then
  bad "--timestamp $timestamp: not an http:// or https:// address"
fi

if [[ -n $signing && -n ${SOURCE_DATE_EPOCH:-} ]]; then
  [[ $SOURCE_DATE_EPOCH =~ ^[0-9]+$ ]] || bad "SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH: not a number of seconds"
  signing_time=$SOURCE_DATE_EPOCH
else
  signing_time=$(date +%s)
fi

# The files are used from the checkout's folder from here on.
absolute() { realpath -e -- "$1"; }
med=$(absolute "$med")
readme=$(absolute "$readme")
# The file each payload is packed from, by the name the updater writes it under.
declare -A source_of=([md_scr2.med]=$med [readme.txt]=$readme)
for variable in pkcs12 password_file key cert; do
  [[ -z ${!variable} ]] || printf -v "$variable" '%s' "$(absolute "${!variable}")"
done

# The output folder: replaced files in a folder that exists, or a new folder whose
# parent exists. Everything is made beside it first and moved in at the end.
out=${out:-$root/dist}
out=$(realpath -m -- "$out")
parent=$(dirname "$out")
[[ -d $parent ]] || bad "--out $out: the folder $parent does not exist"
[[ -w $parent ]] || bad "--out $out: cannot write in $parent"
[[ ! -e $out || -d $out ]] || bad "--out $out: a file, not a folder"

# What the build and the signing need; scripts/setup.sh installs it on a fresh machine.
missing=()
for tool in cmake ninja c++ i686-w64-mingw32-g++-posix i686-w64-mingw32-windres sha256sum openssl osslsigncode; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
# The host tree, which the payload tool is built in, carries the GoogleTest tests.
[[ -e /usr/include/gtest/gtest.h ]] || missing+=(libgtest-dev)
if ((${#missing[@]} > 0)); then
  ((EUID == 0)) || die "missing: ${missing[*]}; run scripts/setup.sh as root to install them"
  say "installing what is missing (${missing[*]}) with scripts/setup.sh"
  bash "$root/scripts/setup.sh"
fi

work=$(mktemp -d)
stage=''
cleanup() {
  rm -rf "$work"
  [[ -z $stage ]] || rm -rf "$stage"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Runs a build step quietly; shows its output when it fails.
quietly() {
  local log=$work/step.log
  "$@" >"$log" 2>&1 || {
    cat "$log" >&2
    die "failed: $*"
  }
}

# The certificate, checked before anything is built: it opens with the password, its
# key belongs to it, it is meant for code signing and it has not expired.
if [[ -n $signing ]]; then
  certs=$work/certs.pem
  pass=(-passin pass:)
  [[ -z $password_file ]] || pass=(-passin "file:$password_file")
  if [[ -n $pkcs12 ]]; then
    p12() { openssl pkcs12 -in "$pkcs12" "${pass[@]}" "$@" 2>/dev/null || openssl pkcs12 -legacy -in "$pkcs12" "${pass[@]}" "$@" 2>/dev/null; }
    p12 -nokeys -out "$certs" ||
      bad "--pkcs12 $pkcs12: cannot be opened with the password in $password_file (a wrong password, or not a PKCS#12 file)"
    { p12 -nokeys -clcerts -out "$work/leaf.pem" && [[ -s $work/leaf.pem ]]; } ||
      bad "--pkcs12 $pkcs12: holds no certificate of its own key"
    key_public=$(p12 -nocerts -nodes | openssl pkey -pubout 2>/dev/null) ||
      bad "--pkcs12 $pkcs12: holds no private key"
  else
    openssl x509 -in "$cert" -out "$work/leaf.pem" 2>/dev/null || bad "--cert $cert: not a PEM certificate"
    cp "$cert" "$certs"
    key_public=$(openssl pkey -in "$key" "${pass[@]}" -pubout 2>/dev/null) ||
      bad "--key $key: not a PEM private key, or an encrypted one without its password (--password-file)"
  fi
  [[ $key_public == "$(openssl x509 -in "$work/leaf.pem" -noout -pubkey)" ]] ||
    bad "the private key does not belong to the certificate"
  subject=$(openssl x509 -in "$work/leaf.pem" -noout -subject -nameopt oneline,-esc_msb | sed 's/^subject= *//')
  usage_text=$(openssl x509 -in "$work/leaf.pem" -noout -ext extendedKeyUsage,keyUsage 2>/dev/null || true)
  grep -q 'Code Signing' <<<"$usage_text" ||
    bad "the certificate of $subject is not meant for code signing (its extended key usage has no Code Signing)"
  if grep -q 'X509v3 Key Usage' <<<"$usage_text" && ! grep -q 'Digital Signature' <<<"$usage_text"; then
    bad "the certificate of $subject may not make signatures (its key usage has no Digital Signature)"
  fi
  openssl x509 -in "$work/leaf.pem" -noout -checkend 0 >/dev/null ||
    bad "the certificate of $subject has expired ($(openssl x509 -in "$work/leaf.pem" -noout -enddate | sed 's/^notAfter=//'))"
fi

export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-2}
cd "$root"

# The host payload tool: a plain optimised build of its own, no sanitizers.
tool=${PAYLOAD:-}
if [[ -z $tool ]]; then
  tool_build=$(realpath -m -- "${RELEASE_TOOL_BUILD_DIR:-$root/build/release-tool}")
  say "building the payload tool in $tool_build"
  quietly cmake -S "$root" -B "$tool_build" -G Ninja -DCMAKE_BUILD_TYPE=Release
  quietly cmake --build "$tool_build" --target payload
  tool=$tool_build/tools/payload/payload
fi
[[ -x $tool ]] || die "no payload tool at $tool"

# Pack optimally, then unpack again and compare byte for byte.
mkdir "$work/payloads"
for name in md_scr2.med readme.txt; do
  src=${source_of[$name]}
  packed=$work/payloads/$name.payload
  quietly "$tool" pack "$src" "$packed"
  quietly "$tool" unpack "$packed" "$work/check"
  cmp -s "$src" "$work/check" || die "$name: the payload does not unpack to $src"
  rm -f "$work/check"
  say "$name: $(stat -L -c %s -- "$src") bytes from $src packed into $(stat -c %s "$packed")"
done

# The 32-bit updater, built in a folder of its own with the payloads copied beside it,
# so that the cache always names the same two paths and an unchanged payload is not rebuilt.
build=$(realpath -m -- "${RELEASE_BUILD_DIR:-$root/build/release}")
say "building the updater in $build"
mkdir -p "$build/payloads"
for name in md_scr2.med readme.txt; do
  cmp -s "$work/payloads/$name.payload" "$build/payloads/$name.payload" ||
    cp "$work/payloads/$name.payload" "$build/payloads/$name.payload"
done
quietly cmake --preset windows -S "$root" -B "$build" \
  -DRQX_MED_PAYLOAD="$build/payloads/md_scr2.med.payload" \
  -DRQX_README_PAYLOAD="$build/payloads/readme.txt.payload"
quietly cmake --build "$build" --target updater
exe=$build/app/updater.exe

stage=$(mktemp -d "$parent/.release.XXXXXX")
mkdir "$stage/out"
if [[ -n $signing ]]; then
  sign=(osslsigncode sign -h sha256 -time "$signing_time")
  if [[ -n $pkcs12 ]]; then
    sign+=(-pkcs12 "$pkcs12" -readpass "$password_file")
  else
    sign+=(-certs "$cert" -key "$key")
    [[ -z $password_file ]] || sign+=(-readpass "$password_file")
  fi
  [[ -z $timestamp ]] || sign+=(-ts "$timestamp")
  "${sign[@]}" -in "$exe" -out "$stage/out/updater.exe" >"$work/sign.log" 2>&1 || {
    cat "$work/sign.log" >&2
    [[ -z $timestamp ]] || die "signing failed: is the time-stamping server $timestamp reachable?"
    die "signing failed"
  }
  # Verified against the maker's certificates and the system's roots, without fetching
  # revocation lists: the signature is whole, made with SHA-256, by this certificate.
  trust=$work/trust.pem
  cat "$certs" >"$trust"
  [[ ! -r /etc/ssl/certs/ca-certificates.crt ]] || cat /etc/ssl/certs/ca-certificates.crt >>"$trust"
  { osslsigncode verify -in "$stage/out/updater.exe" -CAfile "$trust" -ignore-cdp >"$work/verify.log" 2>&1 &&
    grep -q '^Message digest algorithm *: SHA256' "$work/verify.log"; } || {
    cat "$work/verify.log" >&2
    bad "the signed updater does not verify against the certificate (a certificate issued by a CA needs its chain in the certificate file)"
  }
else
  cp "$exe" "$stage/out/updater.exe"
fi
(cd "$stage/out" && sha256sum updater.exe >updater.exe.sha256)

if [[ -d $out ]]; then
  mv -f "$stage/out/updater.exe" "$out/updater.exe"
  mv -f "$stage/out/updater.exe.sha256" "$out/updater.exe.sha256"
else
  mv "$stage/out" "$out"
fi

say "$out/updater.exe: $(stat -c %s "$out/updater.exe") bytes"
say "SHA-256 $(cut -d' ' -f1 "$out/updater.exe.sha256") (in updater.exe.sha256)"
if [[ -n $signing ]]; then
  stamped=''
  [[ -z $timestamp ]] || stamped=", timestamped by $timestamp"
  say "signed by $subject with SHA-256, signing time $(date -u -d "@$signing_time" '+%Y-%m-%d %H:%M:%S UTC')$stamped; the signature verifies"
else
  say "NOT signed (no certificate given): Windows will warn players about an unknown publisher"
fi
