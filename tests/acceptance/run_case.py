#!/usr/bin/python3
"""One acceptance case: the built program started as ./run starts it, in an empty home on a plain
X server of its own, used from outside as a user would, its files read back.

    run_case.py PROGRAM CASE

Prints what it did and "1 passed, 0 failed" or "0 passed, 1 failed" at its end; exits non-zero on
failure. Setting TP_KEEP_ACCEPTANCE_HOME keeps the home for a look afterwards."""

import importlib
import os
import re
import sys
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import accessible  # noqa: E402
from desktop import Desktop, Failure, Skipped, read_text, say  # noqa: E402
from user import User  # noqa: E402

# The exit status of a skipped case (CTest's SKIP_RETURN_CODE).
SKIPPED = 77

# The screen of a case that is not the desktop's 1920 x 1080.
SCREENS = {
    "laptop-windows-fit": "1366x768",
    "wizard-composed-stimuli-keep-time": "1366x768",
    "experiment-made-on-another-screen": "1366x768",
    "sheet-confirmed-on-a-new-screen": "1366x768",
}
# Every case lives in the module of its topic, cases_<topic>.py, which names it in its CASES.
CASES = {}
for topic in sorted(name[:-len(".py")] for name in os.listdir(HERE) if re.fullmatch(r"cases_\w+\.py", name)):
    for name, case in importlib.import_module(topic).CASES.items():
        if name in CASES:
            raise SystemExit("the case %s is named twice (again in %s)" % (name, topic))
        CASES[name] = case


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in CASES:
        print("usage: run_case.py PROGRAM CASE, CASE one of: " + ", ".join(CASES))
        return 2
    program, name = sys.argv[1], sys.argv[2]
    # TP_SCREEN (e.g. "1366x768") runs a case on another screen, to measure it there.
    desktop = Desktop(program, screen=os.environ.get("TP_SCREEN") or SCREENS.get(name, "1920x1080")).start()
    # The accessibility client talks to the buses of the process's environment when first used.
    desktop.use_in_this_process()
    user = User(desktop)
    passed = False
    skipped = None
    try:
        desktop.launch()
        CASES[name](user)
        passed = True
    except Skipped as why:
        skipped = str(why)
    except Exception:
        traceback.print_exc()
        try:
            if user.app is not None:
                say("\nWhat the program showed:\n" + "\n".join(
                    line for line in accessible.dump(user.app, limit=6) if "(hidden)" not in line))
        except Exception:
            pass
        say("\nThe application log's end:\n" + desktop.application_log()[-4000:])
        say("\nThe program's output:\n" + read_text(os.path.join(desktop.runtime, "program-output.txt"))[-2000:])
    finally:
        try:
            if desktop.running():
                desktop.quit()
        except Failure as error:
            say(str(error))
            passed = False
        reports = desktop.sanitizer_reports()
        if reports:
            say("\nThe sanitizer reported:\n" + "\n".join(reports[:20]))
            passed = False
        desktop.close()
    if skipped is not None:
        print("skipped: " + skipped)
        return SKIPPED
    print("%d passed, %d failed" % (int(passed), int(not passed)))
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
