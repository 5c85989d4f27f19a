#!/bin/sh
# Converts the bundled sample documents in both directions into <build>/demo.
set -e
build=${1:-build}
echo "The converters are not built yet: no sample documents converted."
