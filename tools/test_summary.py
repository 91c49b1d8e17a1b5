#!/usr/bin/env python3
"""Prints what a run of the test command cost: its wall time, the test cases the test
programs ran, and the ten slowest test processes (ctest entries)."""
import glob
import os
import sys
import time
import xml.etree.ElementTree as ET


def main():
    build, start = sys.argv[1], int(sys.argv[2])
    entries = []
    junit = os.path.join(build, "ctest-results.xml")
    if os.path.exists(junit):
        for case in ET.parse(junit).getroot().iter("testcase"):
            entries.append((float(case.get("time", "0")), case.get("name", "?"), case.get("status", "")))
    cases = failed = 0
    for report in glob.glob(os.path.join(build, "test-results", "*.xml")):
        try:
            root = ET.parse(report).getroot()
        except ET.ParseError:
            continue
        cases += int(root.get("tests", "0")) - int(root.get("disabled", "0"))
        failed += int(root.get("failures", "0")) + int(root.get("errors", "0"))
    fuzz = sum(1 for _, name, _ in entries if name.startswith("fuzz."))
    wall = int(time.time()) - start
    print()
    print(f"Test cases run by the test programs: {cases} ({failed} failed); fuzz targets: {fuzz}")
    print("Slowest test processes:")
    for seconds, name, status in sorted(entries, reverse=True)[:10]:
        print(f"  {seconds:8.1f} s  {name}{'' if status in ('run', '') else '  (' + status + ')'}")
    print(f"Wall time of the test command: {wall // 60} min {wall % 60} s")
    # One closing line over test cases and fuzz targets; a process that died before writing
    # its report counts as one failure at least.
    failed_entries = sum(1 for _, _, status in entries if status not in ("run", ""))
    fuzz_failed = sum(1 for _, name, status in entries if name.startswith("fuzz.") and status not in ("run", ""))
    failures = max(failed + fuzz_failed, failed_entries)
    print(f"Tests: {cases - failed + fuzz - fuzz_failed} passed, {failures} failed")


if __name__ == "__main__":
    main()
