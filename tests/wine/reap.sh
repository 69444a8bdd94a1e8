#!/usr/bin/env bash
# Ends what Wine test runs that were killed before their own clean-up left
# behind (virtual displays, sound servers, Wine processes of their prefixes).
set -euo pipefail
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/harness.sh"
kw_reap_orphans
