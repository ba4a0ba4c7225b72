#!/usr/bin/env python3
"""Puts one wrong value at a time into the game's code and asks whether the tests notice.

Each mutant in the list names a source file, a piece of text that occurs exactly once in it and
what to put in its place: an operator swapped, a bound moved by one, a condition dropped, a
constant the player sees changed. For each mutant the script keeps the file's original bytes,
writes the mutant and asks ninja which test programs are built from the file. It rebuilds those of
the file's folder (its ctest label), or, when none of them links the file (the controller's
sources live in several folders), every program that does; the fuzz replays, which only read
files, and the played morning (label e2e) are left out. It runs only the tests of those folders,
stopping at the first failure, and puts the original back, whatever happened. A mutant is caught
when a test fails; one that does not compile is reported apart and not counted. At the end the
programs are built again from the sources as they are.

    tools/mutation/mutate.py [--build build/dev] [--list tools/mutation/mutants.txt]
                             [--only ID ...] [--jobs 4] [--results results.tsv]
                             [--exclude CTEST_REGEX] [--labels FOLDER ...]

The list has one mutant a line, fields separated by " | ":
    id | source file | text to find | text to put in its place | what goes wrong
Lines starting with # and blank lines are skipped. In the texts, \\n stands for a line break
and \\| for a bar.
"""
import argparse
import json
import os
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]

def Unescape(text):
    return text.replace("\\n", "\n").replace("\\|", "|")


def ReadList(path):
    mutants = []
    for number, line in enumerate(Path(path).read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        fields = [f.strip() for f in line.replace("\\|", "\x00").split(" | ")]
        fields = [f.replace("\x00", "\\|") for f in fields]
        if len(fields) != 5:
            sys.exit(f"{path}:{number}: expected 5 fields separated by ' | ', found {len(fields)}")
        ident, source, find, replace, why = fields
        mutants.append({"id": ident, "file": source, "find": Unescape(find),
                        "replace": Unescape(replace), "why": why})
    return mutants


class Suites:
    """The test programs of the build (the fuzz replays and the played morning left out) and
    the folder labels their tests carry."""

    LEFT_OUT = {"fuzz", "e2e", "gpu"}

    def __init__(self, build):
        listing = subprocess.run(["ctest", "--show-only=json-v1", "-LE", "^(fuzz|e2e)$"], cwd=build,
                                 capture_output=True, text=True, check=True)
        self.labels = {}
        for test in json.loads(listing.stdout)["tests"]:
            command = test.get("command") or []
            if not command:
                continue
            labels = next((p["value"] for p in test.get("properties", []) if p["name"] == "LABELS"), [])
            self.labels.setdefault(Path(command[0]).name, set()).update(
                label for label in labels if label not in self.LEFT_OUT)
        self.build = build
        self.built = set()  # the programs built with a mutant, to build again from the sources

    def Outputs(self, node):
        """What ninja builds directly from node (a source or an output of the build)."""
        query = subprocess.run(["ninja", "-C", str(self.build), "-t", "query", node],
                               capture_output=True, text=True)
        outputs, reading = [], False
        for line in query.stdout.splitlines():
            if line.strip() == "outputs:":
                reading = True
            elif reading and line.startswith("    "):
                outputs.append(line.strip())
            elif not line.startswith("    "):
                reading = False
        return outputs

    def Linking(self, source):
        """The test programs built from source, through its object and the libraries holding it."""
        found, seen, queue = set(), set(), [str(source)]
        while queue:
            node = queue.pop()
            for output in self.Outputs(node):
                if output in seen:
                    continue
                seen.add(output)
                name = Path(output).name
                if name in self.labels:
                    found.add(name)
                elif output.endswith((".o", ".a", ".so")):
                    queue.append(output)
        return sorted(found)


def Run(command, cwd, timeout):
    started = time.monotonic()
    try:
        done = subprocess.run(command, cwd=cwd, capture_output=True, text=True, timeout=timeout)
        return done.returncode, done.stdout + done.stderr, time.monotonic() - started
    except subprocess.TimeoutExpired as expired:
        out = (expired.stdout or b"").decode(errors="replace") if isinstance(expired.stdout, bytes) \
            else (expired.stdout or "")
        return None, out, time.monotonic() - started


def FailedTests(output):
    failed = []
    for line in output.splitlines():
        line = line.strip()
        if "***Failed" in line or "***Exception" in line or "***Timeout" in line or "(Failed)" in line:
            parts = line.split()
            for i, part in enumerate(parts):
                if part == "Test" and i + 2 < len(parts):
                    failed.append(parts[i + 2])
                    break
            else:
                if " - " in line:
                    failed.append(line.split(" - ", 1)[1].split()[0])
    return sorted(set(failed))


def Try(mutant, build, jobs, suites, exclude, forced=None):
    source = ROOT / mutant["file"]
    original = source.read_bytes()
    text = original.decode("utf-8")
    count = text.count(mutant["find"])
    if count != 1:
        return {"verdict": f"find-matches-{count}"}
    mutated = text.replace(mutant["find"], mutant["replace"], 1)
    try:
        source.write_text(mutated, encoding="utf-8")
        # The folder's own suites, when a program of theirs links the file; else the suites of
        # every program that does (the controller's sources live in several folders).
        targets = suites.Linking(source)
        if not targets:
            return {"verdict": "no-test-links-it"}
        folder = mutant["file"].split("/", 1)[0]
        own = [t for t in targets if folder in suites.labels[t]]
        if forced:
            targets = [t for t in targets if suites.labels[t] & set(forced)]
            labels = sorted(forced)
        elif own:
            targets, labels = own, [folder]
        else:
            labels = sorted(set().union(*(suites.labels[t] for t in targets)))
        suites.built.update(targets)
        code, out, built = Run(["cmake", "--build", str(build), "-j", str(jobs), "--target", *targets],
                               ROOT, 1800)
        if code != 0:
            return {"verdict": "does-not-compile", "build_s": built, "log": out[-2000:]}
        # The first failing test is enough: the rest of the suites are not waited for.
        command = ["ctest", "-L", "^(" + "|".join(labels) + ")$", "-LE", "^(fuzz|e2e)$", "-j", str(jobs),
                   "--timeout", "600", "--stop-on-failure", "--output-on-failure"]
        if exclude:
            command += ["-E", exclude]
        code, out, ran = Run(command, build, 3600)
        failed = FailedTests(out)
        verdict = "caught" if code != 0 else "survived"
        return {"verdict": verdict, "build_s": built, "test_s": ran, "failed": failed, "labels": labels,
                "log": out[-3000:] if code != 0 else ""}
    finally:
        source.write_bytes(original)
        # A mutant left behind would be committed with the next change.
        if source.read_bytes() != original:
            sys.exit(f"{mutant['file']} could not be put back as it was")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=str(ROOT / "build/dev"))
    parser.add_argument("--list", default=str(ROOT / "tools/mutation/mutants.txt"))
    parser.add_argument("--only", nargs="*")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--results", default=None, help="append one tab-separated line per mutant here")
    parser.add_argument("--exclude", default=None, help="a ctest -E pattern of tests left out of every run")
    parser.add_argument("--labels", nargs="*", help="run these folders' suites instead of the file's own")
    args = parser.parse_args()

    build = Path(args.build).resolve()
    mutants = ReadList(args.list)
    if args.only:
        mutants = [m for m in mutants if m["id"] in args.only]
    suites = Suites(build)

    tally = {}
    for mutant in mutants:
        result = Try(mutant, build, args.jobs, suites, args.exclude, args.labels)
        verdict = result["verdict"]
        tally[verdict] = tally.get(verdict, 0) + 1
        failed = ",".join(result.get("failed", []))
        line = "\t".join([mutant["id"], verdict, mutant["file"], "+".join(result.get("labels", [])),
                          f"{result.get('build_s', 0):.0f}+{result.get('test_s', 0):.0f}s", failed, mutant["why"]])
        print(line, flush=True)
        if verdict == "does-not-compile":
            print(result["log"], file=sys.stderr)
        if args.results:
            with open(args.results, "a", encoding="utf-8") as out:
                out.write(line + "\n")
    # The programs were last built with a mutant in them: build them again from the sources.
    if suites.built:
        Run(["cmake", "--build", str(build), "-j", str(args.jobs), "--target", *sorted(suites.built)], ROOT, 1800)
    counted = tally.get("caught", 0) + tally.get("survived", 0)
    print(f"caught {tally.get('caught', 0)} of {counted}; " +
          ", ".join(f"{k} {v}" for k, v in sorted(tally.items())), flush=True)


if __name__ == "__main__":
    main()
