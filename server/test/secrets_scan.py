#!/usr/bin/env python3
"""Searches the server's logs of a whole test run for every secret the tests used.

usage: secrets_scan.py SECRETS_FILE LOG...   (exit 1 when a secret is found, or nothing was scanned)
       secrets_scan.py --self-test

A secret is found where it stands whole: not preceded or followed by an ASCII letter or digit, so
that a four-character captcha answer is not "found" inside a request id or a longer word.
"""
import re
import sys
import tempfile

WORD = re.compile(rb"[A-Za-z0-9]+")
# A run too small to mean anything: the test run sends far more.
LEAST_SECRETS = 50
LEAST_REQUEST_LINES = 100


def scan(secrets, logs):
    """Returns (findings, request_lines): findings are (secret, log, line number, line)."""
    plain = {s for s in secrets if WORD.fullmatch(s)}
    other = [s for s in secrets if s not in plain]
    patterns = [
        (s, re.compile(rb"(?<![A-Za-z0-9])" + re.escape(s) + rb"(?![A-Za-z0-9])")) for s in other
    ]
    findings = []
    request_lines = 0
    for log in logs:
        with open(log, "rb") as f:
            for number, line in enumerate(f, 1):
                if line.startswith(b"time=") and b" method=" in line:
                    request_lines += 1
                for word in WORD.findall(line):
                    if word in plain:
                        findings.append((word, log, number, line))
                for secret, pattern in patterns:
                    if secret in line and pattern.search(line):
                        findings.append((secret, log, number, line))
    return findings, request_lines


def masked(secret):
    return secret[:2].decode("utf-8", "replace") + "…(%d bytes)" % len(secret)


def main(secrets_file, logs):
    with open(secrets_file, "rb") as f:
        secrets = {line.rstrip(b"\n") for line in f if line.strip()}
    findings, request_lines = scan(secrets, logs)
    if len(secrets) < LEAST_SECRETS or request_lines < LEAST_REQUEST_LINES:
        print(f"secrets scan: only {len(secrets)} secrets and {request_lines} request lines: "
              "nothing worth scanning was recorded", file=sys.stderr)
        return 1
    for secret, log, number, line in findings[:20]:
        print(f"secrets scan: {masked(secret)} in {log}:{number}: "
              f"{line[:200].decode('utf-8', 'replace').rstrip()}", file=sys.stderr)
    if findings:
        print(f"secrets scan: {len(findings)} findings", file=sys.stderr)
        return 1
    print(f"secrets scan: {len(secrets)} secrets, none in {request_lines} request lines "
          f"and the rest of {len(logs)} logs")
    return 0


def self_test():
    with tempfile.NamedTemporaryFile("wb", suffix=".log") as log:
        log.write(b"time=x id=3f2a9c0e12b44a1d method=GET path=/ account=admin\n"
                  b'lanxi-order-server: login: {"password":"Pass-w0rd-1"}\n'
                  b"mail to a@b: code 482913.\n")
        log.flush()
        cases = [  # (secret, found)
            (b"Pass-w0rd-1", True),   # with punctuation: searched as text
            (b"482913", True),        # a whole word
            (b"2a9c", False),         # only inside a longer word (the request id)
            (b"ss-w0rd", False),      # inside a longer word
            (b"absent-secret", False),
        ]
        for secret, expected in cases:
            found = bool(scan({secret}, [log.name])[0])
            assert found == expected, (secret, found)
    print("secrets scan: self-test passed")
    return 0


if __name__ == "__main__":
    if sys.argv[1:] == ["--self-test"]:
        sys.exit(self_test())
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2:]))
