#!/bin/sh
# Fails when a parameterised test case would print its value as a byte dump or an address in
# the test listings, which makes the ctest names unreadable: give the value a PrintTo.
status=0
for binary in "$@"; do
    bad=$("$binary" --gtest_list_tests | grep -E 'GetParam\(\) = .*(byte object|pointing to|0x[0-9a-f]{6})')
    if [ -n "$bad" ]; then
        echo "$(basename "$binary"): cases without a readable value:"
        echo "$bad"
        status=1
    fi
done
exit $status
