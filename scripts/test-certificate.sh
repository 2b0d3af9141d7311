#!/usr/bin/env bash
# Makes a throwaway certificate authority and a server certificate it signs for localhost and
# 127.0.0.1, valid for a day, as the tests need them: FOLDER/ca.crt (what a client trusts),
# FOLDER/server.crt and FOLDER/server.key (what the server is started with).
set -euo pipefail
dir=${1:?usage: test-certificate.sh FOLDER AUTHORITY-NAME}
name=${2:?usage: test-certificate.sh FOLDER AUTHORITY-NAME}
mkdir -p "$dir"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 1 \
  -subj "/CN=$name" -keyout "$dir/ca.key" -out "$dir/ca.crt" 2>/dev/null
openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj /CN=localhost \
  -keyout "$dir/server.key" -out "$dir/server.csr" 2>/dev/null
printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\n' >"$dir/san.ext"
openssl x509 -req -in "$dir/server.csr" -CA "$dir/ca.crt" -CAkey "$dir/ca.key" \
  -CAcreateserial -days 1 -extfile "$dir/san.ext" -out "$dir/server.crt" 2>/dev/null
