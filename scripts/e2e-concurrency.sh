#!/usr/bin/env bash
# How many end-to-end files run side by side: one for every two cores this process may
# use (nproc counts a taskset's cores), from one up to three. Each file runs its own
# program or browser with its own web processes, so each keeps about two cores whatever
# the machine, and a case's waits mean the same on 2 cores as on 8.
set -euo pipefail
cores=$(nproc)
files=$((cores / 2))
((files < 1)) && files=1
((files > 3)) && files=3
echo "$files"
