#!/usr/bin/python3
"""Plot times of normal drawings with this cadhost and, where given, a baseline cadhost (another build, such as
the one before a change); and, for each family of drawn items at the edge of what a drawing may draw, the time
and peak memory of its plot beside the floor of writing the same items' PDF operators once.

    compare_bounds.py CADHOST [BASELINE_CADHOST] --measure=BENCH_MEASURED_RUN [--runs=N] [--floor=BENCH_PDF_OPERATORS]
                      [--real=BENCH_WRITE_REAL_DRAWING] [--families-only] [--baseline-families] [--hostile-only]
                      [--landed-only]

The normal drawings are bench/plot_peer's (make_drawings.py, needs python3-ezdxf): 50 layouts of A1/A3 sheets,
and one small A3 sheet, every layout plotted to its own PDF in one process; with --real, also the large real
drawings that program writes (a ~52 MB plan of thousands of frames, 100 dense plan sheets), model space plotted.
Times are the median of N runs (5), the two builds taken in turn so that both see the same load on the machine;
beside each, the largest peak memory of its runs.

The families are families.py's: small files that expand to a great deal of one kind of drawing. For each, the
edge is found by opening ever larger ones (a drawing beyond it is refused at open); the largest that opens is
plotted in a fresh process, its CPU time and peak resident memory taken from the kernel's account of the process.
With --baseline-families the same drawing is plotted by the baseline too (slow: minutes a family).

Then the drawings that cost a page far more than their size says (hostile_families.py, needs python3-ezdxf): each
plotted whole (its CPU, peak memory and outcome: plotted, or the page's reason), and again ended by SIGTERM halfway
through, with the time cadhost took to end and what it left in the output folder. --hostile-only prints only
those.

Last, the drawings of what the latest changes added to the bounds (landed_families.py, written straight to files,
some of hundreds of megabytes): a binary file whose first value written out is an empty chunk, coordinates at
1e308, references and arrays sharing clip boundaries of many vertices, texts and names of 300 MB, thousands of
draw-order tables, a block of ten million lines and a multiline text of 2^31-1 columns. Each is opened and plotted
(CPU, peak memory, outcome), then ended by SIGTERM and by SIGINT halfway through, with the time cadhost took to end.
--landed-only prints only those. Figures are printed, never judged.
"""
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "plot_peer"))
sys.path.insert(0, HERE)
import families  # noqa: E402

MEASURED_RUN = None  # bench_measured_run, from --measure

def run_measured(command, folder, stdin, limit=600):
    """Wall seconds, peak resident kilobytes, exit status, output and CPU seconds of one process, started by
    bench_measured_run so that this script's own memory is not counted as the process's."""
    report = os.path.join(folder, "measured.txt")
    with tempfile.TemporaryFile(dir=folder) as out:
        subprocess.run([MEASURED_RUN, str(limit), report] + command, input=stdin.encode(), stdout=out,
                       stderr=subprocess.STDOUT, cwd=folder, env=dict(os.environ, TMPDIR=folder), check=True)
        out.seek(0)
        output = out.read().decode(errors="replace")
    with open(report) as f:
        seconds, cpu, peak, status = f.read().split()
    return float(seconds), int(peak), int(status), output, float(cpu)


def plot_layouts(cadhost, drawing, layouts, folder):
    out = os.path.join(folder, "out")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    script = "".join("CTAB\n%s\nPLOT\n%s/sheet-%02d.pdf\n" % (name, out, n) for n, name in enumerate(layouts))
    seconds, peak, status, output, _ = run_measured([cadhost, "--no-autoload", drawing], folder, script + "QUIT\n")
    plotted = [f for f in os.listdir(out) if f.endswith(".pdf")]
    if status != 0 or len(plotted) != len(layouts):
        sys.exit("%s wrote %d of %d PDFs for %s:\n%s" % (cadhost, len(plotted), len(layouts), drawing, output[-2000:]))
    return seconds, peak * 1024


# Each family's layout to plot, the kind of PDF operators its items are, and the smallest count to look from.
FAMILY_SETUP = {
    "lines": ("line", 10000),
    "circles": ("circle", 1000),
    "page-size circles": ("circle", 1000),
    "huge arcs": ("line", 10000),
    "polyline vertices": ("vertex", 100000),
    "page-size splines": ("curve", 10000),
    "page-size rational splines": ("curve", 10000),
    "text characters": ("character", 100000),
    "multiline text characters": ("character", 100000),
    "hatch lines": ("dash", 10000),
    "gradient fills": (None, 1000),  # a shading of its own: no operators alone to set beside it
    "points drawn as circles": ("circle", 10000),
    "linetype dashes": ("dash", 100000),
    "lines shown in viewports": ("line", 10000),
}


def plot_script(name, output):
    layout = "CTAB\nShown\n" if name == "lines shown in viewports" else ""
    return "%sPLOT\n%s\nQUIT\n" % (layout, output)


def opens(cadhost, content, folder):
    path = os.path.join(folder, "edge.dxf")
    with open(path, "w") as f:
        f.write(content)
    _, _, _, output, _ = run_measured([cadhost, "--no-autoload", path], folder, "QUIT\n", limit=120)
    return "any drawing may draw" not in output


def edge(cadhost, name, folder):
    """The largest count of the family (within 2 %) whose drawing opens, and its drawing and items."""
    low = FAMILY_SETUP[name][1]
    if not opens(cadhost, families.family(name, low)[0], folder):
        return None
    high = low * 2
    while opens(cadhost, families.family(name, high)[0], folder):
        low, high = high, high * 2
    while high - low > low * 0.02:
        middle = (low + high) // 2
        if opens(cadhost, families.family(name, middle)[0], folder):
            low = middle
        else:
            high = middle
    content, items = families.family(name, low)
    return content, items


def plot_family(cadhost, name, content, folder, limit):
    path = os.path.join(folder, "family.dxf")
    with open(path, "w") as f:
        f.write(content)
    out = os.path.join(folder, "family.pdf")
    if os.path.exists(out):
        os.remove(out)
    seconds, peak, status, output, cpu = run_measured([cadhost, "--no-autoload", path], folder,
                                                      plot_script(name, out), limit=limit)
    if os.path.exists(out):
        outcome = "plotted, %.1f MB" % (os.path.getsize(out) / 1e6)
    elif "any drawing may draw" in output:
        outcome = "refused at open"
    elif seconds >= limit:
        outcome = "stopped after %d s" % limit
    else:
        said = [line for line in output.splitlines() if "Plot" in line or "failed" in line]
        outcome = "failed: %s" % (said[-1].strip() if said else "status %d" % status)
    return cpu, peak * 1024, outcome


def floor(program, kind, items):
    if not program or not kind:
        return None
    out = subprocess.run([program, kind, str(items)], capture_output=True, text=True, check=True).stdout.split()
    return float(out[0]), float(out[2])


def print_families(cadhost, baseline, floor_program, folder):
    print("| family at the edge | items | file bytes | CPU | peak memory | per item | PDF operators floor | outcome |"
          + (" baseline CPU | baseline peak | baseline outcome |" if baseline else ""))
    print("|---" * (8 + (3 if baseline else 0)) + "|")
    for name in families.FAMILIES:
        found = edge(cadhost, name, folder)
        if found is None:
            print("| %s | refused at its smallest |" % name)
            continue
        content, items = found
        cpu, peak, outcome = plot_family(cadhost, name, content, folder, 600)
        kind = FAMILY_SETUP[name][0]
        low = floor(floor_program, kind, items)
        line = "| %s | %.3g | %d | %.1f s | %.2f GB | %.2f us, %.0f B | %s | %s |" % (
            name, items, len(content), cpu, peak / 1e9, cpu * 1e6 / items, peak / items,
            "%.0f ns, %.0f B (%s)" % (low[0], low[1], kind) if low else "-", outcome)
        if baseline:
            base_cpu, base_peak, base_outcome = plot_family(baseline, name, content, folder, 600)
            line += " %.1f s | %.2f GB | %s |" % (base_cpu, base_peak / 1e9, base_outcome)
        print(line)
        sys.stdout.flush()
    print("(per item: the plot's CPU and peak memory over the items; the floor: formatting their PDF operators once)")


def plot_measured(cadhost, path, layout, folder, limit):
    """Plots the drawing's layout (the current one when none is named) in a fresh cadhost: its wall seconds, peak
    memory, CPU seconds and outcome in words (what it wrote and the plot's last "Plot:" line, or why it did not)."""
    out = os.path.join(folder, "measured.pdf")
    if os.path.exists(out):
        os.remove(out)
    script = "%sPLOT\n%s\nQUIT\n" % ("CTAB\n%s\n" % layout if layout else "", out)
    seconds, peak, status, output, cpu = run_measured([cadhost, "--no-autoload", path], folder, script, limit=limit)
    said = [line.strip() for line in output.splitlines() if "Plot" in line or "Cannot open" in line]
    if status < 0 or status > 128:
        outcome = "died, status %d" % status
    elif os.path.exists(out):
        outcome = "plotted, %.1f MB" % (os.path.getsize(out) / 1e6)
        told = [line[line.index("Plot:"):] for line in said if "Plot:" in line]
        if told:
            outcome += "; " + told[-1]
    elif seconds >= limit:
        outcome = "still running after %d s" % limit
    else:
        outcome = said[-1] if said else "status %d" % status
    return seconds, peak, cpu, outcome


def signal_latency(cadhost, path, layout, folder, after, sent_signal=signal.SIGTERM):
    """Seconds from the signal (SIGTERM unless told), sent `after` seconds into the open and plot of the drawing,
    to the end of cadhost, and what it left in the output folder."""
    out = os.path.join(folder, "signalled")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    script = "%sPLOT\n%s/plot.pdf\nQUIT\n" % ("CTAB\n%s\n" % layout if layout else "", out)
    child = subprocess.Popen([cadhost, "--no-autoload", path], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, cwd=folder, env=dict(os.environ, TMPDIR=folder))
    child.stdin.write(script.encode())
    child.stdin.flush()
    time.sleep(after)
    if child.poll() is not None:
        return None, os.listdir(out)
    sent = time.monotonic()
    child.send_signal(sent_signal)
    try:
        child.wait(timeout=120)
    except subprocess.TimeoutExpired:
        child.kill()
        child.wait()
        return float("inf"), os.listdir(out)
    return time.monotonic() - sent, os.listdir(out)


def print_hostile(cadhost, folder, limit):
    """The drawings that cost a page far more than their size says (hostile_families.py), each plotted whole, then
    ended by SIGTERM halfway through a second plot."""
    import hostile_families
    print("\n| drawing | file bytes | CPU | peak memory | outcome | SIGTERM to end | left behind |")
    print("|---" * 7 + "|")
    for name, make in hostile_families.HOSTILE:
        content, layout = make()
        path = os.path.join(folder, "hostile.dxf")
        with open(path, "w") as f:
            f.write(content)
        seconds, peak, cpu, outcome = plot_measured(cadhost, path, layout, folder, limit)
        latency, left = signal_latency(cadhost, path, layout, folder, min(max(seconds / 2, 0.5), 20))
        print("| %s | %d | %.1f s | %.2f GB | %s | %s | %s |" % (
            name, len(content), cpu, peak * 1024 / 1e9, outcome.replace("|", "/"),
            "finished first" if latency is None else "%.2f s" % latency,
            "-" if latency is None else ", ".join(left) or "nothing"))
        sys.stdout.flush()
    print("(CPU and peak memory of the whole plot; SIGTERM sent halfway through another, and the time until cadhost"
          " ended)")


def print_landed(cadhost, folder, limit):
    """The drawings of what the last changes added to the bounds (landed_families.py): each opened and plotted
    whole (its CPU, peak memory and outcome), then again ended by SIGTERM and by SIGINT halfway through."""
    import landed_families
    print("\n| drawing | file bytes | CPU | peak memory | outcome | SIGTERM to end | SIGINT to end |")
    print("|---" * 7 + "|")
    for name, _, _ in landed_families.LANDED:
        path = os.path.join(folder, "landed.dxf")
        layout = landed_families.write(name, path)
        seconds, peak, cpu, outcome = plot_measured(cadhost, path, layout, folder, limit)
        latencies = []
        for sent in (signal.SIGTERM, signal.SIGINT):
            latency, _ = signal_latency(cadhost, path, layout, folder, min(max(seconds / 2, 0.3), 20), sent)
            latencies.append("finished first" if latency is None else "%.2f s" % latency)
        print("| %s | %d | %.1f s | %.2f GB | %s | %s | %s |" % (
            name, os.path.getsize(path), cpu, peak * 1024 / 1e9, outcome.replace("|", "/"), *latencies))
        sys.stdout.flush()
        os.remove(path)
    print("(CPU and peak memory of the whole open and plot; each signal sent halfway through another, and the time"
          " until cadhost ended)")


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    options = dict(a[2:].split("=", 1) if "=" in a else (a[2:], "") for a in sys.argv[1:] if a.startswith("--"))
    runs = int(options.get("runs", 5))
    if not args or not options.get("measure"):
        sys.exit(__doc__)
    global MEASURED_RUN
    MEASURED_RUN = os.path.abspath(options["measure"])
    builds = [("this build", os.path.abspath(args[0]))]
    if len(args) > 1 and args[1]:
        builds.append(("baseline", os.path.abspath(args[1])))
    folder = tempfile.mkdtemp(prefix="quodl-plot-bounds-")
    try:
        if not any(only in options for only in ("families-only", "hostile-only", "landed-only")):
            print_normal(builds, runs, folder, options.get("real"))
        if "landed-only" in options:
            print_landed(builds[0][1], folder, 300)
            return
        if "hostile-only" not in options:
            print_families(builds[0][1], builds[1][1] if len(builds) > 1 and "baseline-families" in options else None,
                           options.get("floor"), folder)
        print_hostile(builds[0][1], folder, 300)
        print_landed(builds[0][1], folder, 300)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def print_normal(builds, runs, folder, real_writer):
    import make_drawings  # needs python3-ezdxf, as the hostile drawings do; the landed ones need nothing
    make_drawings.sheets(os.path.join(folder, "sheets.dxf"))
    make_drawings.small(os.path.join(folder, "small.dxf"))
    normal = [
        ("50 layouts", "sheets.dxf", ["Sheet %02d" % (n + 1) for n in range(50)]),
        ("one small sheet", "small.dxf", ["Sheet"]),
    ]
    if real_writer:
        for title, kind in [("52 MB plan of frames, model space", "large"),
                            ("100 dense plan sheets, model space", "sheets")]:
            subprocess.run([real_writer, kind, os.path.join(folder, kind + "-real.dxf")], check=True)
            normal.append((title, kind + "-real.dxf", ["Model"]))
    print("| drawing | " + " | ".join(name for name, _ in builds) + (" | ratio |" if len(builds) > 1 else ""))
    print("|---" * (len(builds) + 1 + (1 if len(builds) > 1 else 0)) + "|")
    for title, name, layouts in normal:
        times = {label: [] for label, _ in builds}
        peaks = {label: 0 for label, _ in builds}
        for _ in range(runs):
            for label, cadhost in builds:
                seconds, peak = plot_layouts(cadhost, os.path.join(folder, name), layouts, folder)
                times[label].append(seconds)
                peaks[label] = max(peaks[label], peak)
        medians = [statistics.median(times[label]) for label, _ in builds]
        line = "| %s | " % title + " | ".join(
            "%.2f s, %.0f MB" % (m, peaks[label] / 1e6) for m, (label, _) in zip(medians, builds))
        if len(medians) > 1:
            line += " | %.3f" % (medians[0] / medians[1])
        print(line + " |")
        sys.stdout.flush()
    print("(median of %d runs each, the builds in turn, and the largest peak memory; ratio: this build's time over"
          " the baseline's)\n" % runs)


if __name__ == "__main__":
    main()
