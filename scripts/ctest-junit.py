#!/usr/bin/env python3
"""Reads the results of one ctest run from its JUnit files (ctest --output-junit).

    ctest-junit.py FIRST.xml [RETRY.xml]

FIRST holds every test of the run; RETRY, when given, the tests of FIRST that failed, run once
more (ctest --rerun-failed). A test that failed in FIRST and passed in RETRY was retried; one that
failed in both (or was not retried) failed.

Prints "retried: NAME" for each retried test, "failed: NAME" for each failed one, and last a line
"counts PASSED SKIPPED FAILED RETRIED" (retried tests count among the passed ones). A missing or
damaged file is said on stderr and ends with status 2.

ctest writes a test it could not start (its program missing) as "notrun" like a skipped one; only
a skip that the test asked for (SKIP_REGULAR_EXPRESSION, SKIP_RETURN_CODE) or a disabled test
counts as skipped here, the rest failed, as ctest's own summary says.
"""
import sys
import xml.etree.ElementTree as ElementTree

PASSED, SKIPPED, FAILED = "passed", "skipped", "failed"


def outcome(testcase):
    status = testcase.get("status")
    if status == "run":
        return PASSED
    if status == "disabled":
        return SKIPPED
    if status == "notrun":
        skipped = testcase.find("skipped")
        message = skipped.get("message", "") if skipped is not None else ""
        return SKIPPED if message.startswith("SKIP_") else FAILED
    return FAILED


def read_outcomes(path):
    """The tests of one JUnit file in their order, each with its outcome."""
    try:
        root = ElementTree.parse(path).getroot()
    except (OSError, ElementTree.ParseError) as error:
        raise SystemExit(f"ctest-junit: cannot read {path}: {error}") from None
    suite = root if root.tag == "testsuite" else root.find("testsuite")
    if suite is None:
        raise SystemExit(f"ctest-junit: {path} holds no testsuite")
    outcomes = {}
    for testcase in suite.iter("testcase"):
        name = testcase.get("name")
        if not name:
            raise SystemExit(f"ctest-junit: {path} has a testcase without a name")
        outcomes[name] = outcome(testcase)
    return outcomes


def main(argv):
    if len(argv) not in (2, 3):
        print("usage: ctest-junit.py FIRST.xml [RETRY.xml]", file=sys.stderr)
        return 2
    try:
        first = read_outcomes(argv[1])
        retry = read_outcomes(argv[2]) if len(argv) == 3 else {}
    except SystemExit as error:
        print(error, file=sys.stderr)
        return 2
    counts = {PASSED: 0, SKIPPED: 0, FAILED: 0}
    retried = []
    for name, result in first.items():
        if result == FAILED and retry.get(name) == PASSED:
            retried.append(name)
            result = PASSED
        counts[result] += 1
        if result == FAILED:
            print(f"failed: {name}")
    for name in retried:
        print(f"retried: {name}")
    print(f"counts {counts[PASSED]} {counts[SKIPPED]} {counts[FAILED]} {len(retried)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
