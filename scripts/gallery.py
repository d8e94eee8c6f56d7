#!/usr/bin/env python3
"""Screenshots of every screen a player meets, each from a windowed run under a virtual display, and an
index page showing them side by side. Called by gallery.sh: gallery.py EXE OUT_DIR [JOBS [NAME,...]]
(a list of names takes only those shots, to look again at a few; the index then shows those)

Each shot is its own run: a save to start from, an input script (taps at the HUD's places in a 540 x 960
window, screen points from the bottom left) and the game second at which the last frame is written.
Shots whose taps must meet a widget at its moment run on the fixed 1/60 s clock of a recorded session:
a window drawn in software may run slower than real time, and the fixed clock keeps input and game time
together however slow it runs.
"""
import html
import json
import os
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

# HUD places (screen points of the 540 x 960 window).
POPCORN_UP, OBJECT_UP = (95, 82), (445, 82)
NEXT_STAGE, FEVER, ROTATE, SETTINGS, STORE = (476, 605), (270, 230), (45, 768), (495, 768), (495, 702)
BOOST_IN_VIEW, RECEIVE = (482, 450), (103, 408)
MACHINE = (270, 560)
MACHINE_VIEW = (270, 80)  # the store view's way back
BUZZERS = [(105, 240), (270, 236), (435, 240)]  # the store's three buzzers, as its camera shows them
AD_CLOSE = (485, 905)  # a full-screen ad's close button, once it may be closed
AD_BUTTONS = {"init": (95, 830), "is": (270, 830), "rv": (445, 830), "bn": (95, 765),
              "logo_place": (95, 700), "logo": (270, 700)}


def save(stage=0, object_level=0, popcorn=0, money=0.0):
    levels = [0] * 6
    obj, pop = list(levels), list(levels)
    obj[stage], pop[stage] = object_level, popcorn
    return {"GameData": {"Max_Stage_Level": stage, "Stage_Level": stage, "Popcorn_Level": pop,
                         "Income_Level": list(levels), "Object_Level": obj, "Money": money, "Legacy_Taken": []}}


def taps(start, end, every, at=MACHINE):
    out, t = [], start
    while t < end:
        out.append({"t": round(t, 3), "type": "tap", "x": at[0], "y": at[1]})
        t += every
    return out


def tap(t, at):
    return [{"t": t, "type": "tap", "x": at[0], "y": at[1]}]


def hold(t0, t1, at):
    return [{"t": t0, "type": "down", "x": at[0], "y": at[1]}, {"t": t1, "type": "up", "x": at[0], "y": at[1]}]


def drag(t0, t1, a, b, steps=6):
    out = [{"t": t0, "type": "down", "x": a[0], "y": a[1]}]
    for k in range(1, steps + 1):
        f = k / steps
        out.append({"t": round(t0 + (t1 - t0) * f, 3), "type": "move", "x": a[0] + (b[0] - a[0]) * f,
                    "y": a[1] + (b[1] - a[1]) * f})
    out.append({"t": t1 + 0.05, "type": "up", "x": b[0], "y": b[1]})
    return out


# 300 accepted taps fill the fever gauge; the spawner takes one per 0.1 s at most, so on the fixed clock
# taps go seven frames apart.
TAP_GAP = 7 / 60
FEVER_FULL = 0.5 + 300 * TAP_GAP + 1.0


class Planned:
    """A shot whose taps and moment depend on what the game does (which box a customer wants, when an
    order is done): its plan asks headless runs of the same start, which play the same game as the
    windowed run on the fixed clock, and returns the input script and the second to write the frame."""

    def __init__(self, plan):
        self.plan = plan


def first_second(probe, inputs, lo, hi, holds):
    """The first frame's second in [lo, hi] at which holds(report) is true, by halving; None if never."""
    if not holds(probe(inputs, hi)):
        return None
    while hi - lo > 1 / 60:
        mid = (lo + hi) / 2
        if holds(probe(inputs, mid)):
            hi = mid
        else:
            lo = mid
    return hi


RECEIVE_AT = 80


def order_received(probe):
    # The order comes at 60 s; whatever it asks for, taps this fast finish it within about 10 s (measured
    # on several seeds). The receive button is pressed once, well after that, so the moment of the frame
    # does not hang on the machine's play, which differs a little between a window and a headless run.
    inputs = taps(0.5, RECEIVE_AT - 0.3, TAP_GAP) + tap(RECEIVE_AT, RECEIVE)
    seconds = RECEIVE_AT + 0.25
    if sum(s["orders_done"] for s in probe(inputs, seconds)["stages"]) == 0:
        raise RuntimeError(f"the order was not done and received by {RECEIVE_AT} s")
    return inputs, seconds


STORE_OPEN = 30.5


def store_holds(probe):
    # The machine fills the boxes for half a minute; in the store the wanted box's buzzer is held. The
    # order is drawn when the store is made, before anything moves, so a window's run wants the same.
    inputs = taps(0.5, STORE_OPEN - 0.5, TAP_GAP) + tap(STORE_OPEN, STORE)
    store = probe(inputs, STORE_OPEN + 0.5)["store"]
    wanted, size = store["order"]["product"], store["order"]["size"]
    if store["box_counts"][wanted] < size:
        # With the stock short, the drain would wait on the machine, whose play a window does not repeat
        # exactly.
        raise RuntimeError(f"box {wanted} holds {store['box_counts'][wanted]} of the {size} wanted")
    return inputs + hold(STORE_OPEN + 1, STORE_OPEN + 20, BUZZERS[wanted]), size


def store_sale(probe):
    inputs, size = store_holds(probe)
    # Half way through the order: pieces hop from the box to the customer and the count goes down.
    half = first_second(probe, inputs, STORE_OPEN, STORE_OPEN + 20, lambda r: r["store"]["units_sold"] >= size // 2)
    if half is None:
        raise RuntimeError("the wanted box never sold half its order")
    return inputs, half


def store_sold(probe):
    inputs, _ = store_holds(probe)
    paid = first_second(probe, inputs, STORE_OPEN, STORE_OPEN + 20, lambda r: r["store"]["orders_done"] > 0)
    if paid is None:
        raise RuntimeError("no sale was paid within 20 s of holding the wanted buzzer")
    return inputs, paid + 0.5


def shots():
    out = [("splash", "The publisher's splash fading into the game", 0, None, [], 0.9)]
    for stage in range(6):
        for level in (0, 5):
            out.append((f"stage{stage + 1}_level{level}", f"Stage {stage + 1}, object level {level}, pieces flowing",
                        1, save(stage, level, popcorn=3), taps(0.5, 9, 0.15), 8.6))
    out += [
        ("upgrade_bought", "An upgrade bought: burst and squash on the button, the counter's punch", 1,
         save(money=5e4), taps(0.5, 5, 0.2) + tap(5.0, POPCORN_UP), 5.35),
        ("stage_unlocked", "The next stage unlocked: its machine is there at once, the celebration over it", 1,
         save(money=2e4), taps(0.5, 4, 0.2) + tap(4.0, NEXT_STAGE), 4.7),
        ("fever_offered", "A full gauge offers the fever", 1, save(popcorn=2),
         taps(0.5, FEVER_FULL - 0.5, TAP_GAP), FEVER_FULL),
        ("fever_running", "Fever running in the wide camera", 1, save(popcorn=2),
         taps(0.5, FEVER_FULL - 0.5, TAP_GAP) + tap(FEVER_FULL, FEVER), FEVER_FULL + 3),
        ("boost", "A boost slid in and pressed, counting down", 1, save(popcorn=2),
         taps(0.5, 63, 0.25) + tap(61.2, BOOST_IN_VIEW), 62.5),
        ("order_in_view", "An order slid in from the left", 1, save(popcorn=2), taps(0.5, 63, 0.25), 63),
        ("order_received", "An order received: a ring at the button, its coins flying to the counter", 1,
         save(popcorn=2), Planned(order_received), RECEIVE_AT),
        ("settings", "The settings panel over a dimmed game", 1, save(popcorn=2),
         taps(0.5, 3, 0.2) + tap(3.5, SETTINGS), 4.2),
        ("rating_sheet", "The store's rating sheet at object level 4 on stage 1", 1,
         save(object_level=3, money=1e5), taps(0.5, 3, 0.2) + tap(3.5, OBJECT_UP), 6),
        ("rotated_360", "360° on and turned by a drag", 1, save(object_level=3, popcorn=2),
         taps(0.5, 3, 0.2) + tap(3.5, ROTATE) + drag(4.5, 5.3, (420, 500), (200, 500)), 6.5),
        ("store", "The store view with its money counter", 1, save(popcorn=5),
         taps(0.5, 20, TAP_GAP) + tap(20.5, STORE), 22),
        ("store_sale", "A sale in the store: the wanted box's buzzer held, pieces going to the customer", 1,
         save(popcorn=5), Planned(store_sale), STORE_OPEN + 10),
        ("store_sold", "The sale paid: the sign's money, its coins flying to the store's counter", 1,
         save(popcorn=5), Planned(store_sold), STORE_OPEN + 14),
        ("adtest", "The ad test scene before its ads start: quiet empty slots", 3, None, [], 1.5),
        ("adtest_started", "The ad test scene with its in-game ad boards up", 3, None, [], 9),
        ("ad_rewarded", "The stand-in rewarded ad, counting down", 3, None, tap(12, AD_BUTTONS["rv"]), 14),
        ("ad_banner", "The stand-in banner", 3, None, tap(12, AD_BUTTONS["bn"]), 14.5),
        ("ad_audio_logo", "The stand-in audio logo in its place", 3, None,
         tap(12, AD_BUTTONS["logo_place"]) + tap(12.5, AD_BUTTONS["logo"]), 14.5),
        ("ad_interstitial", "The stand-in interstitial (after its 45-second interval)", 3, None,
         tap(47, AD_BUTTONS["is"]), 49),
        ("ad_after", "The ad test scene after a rewarded ad was closed", 3, None,
         tap(12, AD_BUTTONS["rv"]) + [l for t in range(28, 34) for l in tap(t, AD_CLOSE)], 36),
    ]
    return out


# Shots that need their taps at the game's own moments (see above).
FIXED_CLOCK = {"upgrade_bought", "stage_unlocked", "fever_offered", "fever_running", "boost", "order_received",
               "settings", "rating_sheet", "rotated_360", "store", "store_sale", "store_sold", "ad_rewarded", "ad_banner",
               "ad_audio_logo", "ad_interstitial", "ad_after"}


def write_inputs(path, inputs):
    path.write_text("".join(json.dumps(l) + "\n" for l in sorted(inputs, key=lambda l: l["t"])))


def probe_with(exe, scene, record, work):
    """A headless run of the shot's start with these inputs for that many seconds; its report."""
    def probe(inputs, seconds):
        with tempfile.TemporaryDirectory(dir=work) as run_dir:
            data = Path(run_dir) / "data"
            data.mkdir()
            if record:
                (data / "GameSave.json").write_text(json.dumps(record))
            script = Path(run_dir) / "input.jsonl"
            write_inputs(script, inputs)
            report = Path(run_dir) / "report.json"
            subprocess.run([exe, "--headless", "--scene", str(scene), "--data-dir", str(data), "--seconds",
                            f"{seconds:.4f}", "--input", str(script), "--report", str(report)],
                           capture_output=True, check=True)
            return json.loads(report.read_text())
    return probe


def run(exe, out_dir, job):
    name, caption, scene, record, inputs, seconds = job
    with tempfile.TemporaryDirectory() as work:
        if isinstance(inputs, Planned):
            try:
                inputs, seconds = inputs.plan(probe_with(exe, scene, record, work))
            except (RuntimeError, subprocess.CalledProcessError) as e:
                print(f"FAIL {name}", flush=True)
                sys.stderr.write(f"{name}: {e}\n")
                return name, caption, False
        data = Path(work) / "data"
        data.mkdir()
        if record:
            (data / "GameSave.json").write_text(json.dumps(record))
        args = ["xvfb-run", "-a", exe, "--scene", str(scene), "--data-dir",
                str(data), "--seconds", f"{seconds:.4f}", "--screenshot", str(Path(out_dir) / f"{name}.png")]
        if inputs:
            script = Path(work) / "input.jsonl"
            write_inputs(script, inputs)
            args += ["--input", str(script)]
        if name in FIXED_CLOCK:
            args += ["--record", str(Path(work) / "session.jsonl")]
        done = subprocess.run(args, capture_output=True, text=True)
        ok = done.returncode == 0 and (Path(out_dir) / f"{name}.png").exists()
        print(f"{'ok  ' if ok else 'FAIL'} {name}", flush=True)
        if not ok:
            sys.stderr.write(done.stderr[-2000:])
        return name, caption, ok


def main():
    exe, out_dir = sys.argv[1], sys.argv[2]
    jobs = int(sys.argv[3]) if len(sys.argv) > 3 and sys.argv[3] else max(1, (os.cpu_count() or 2) // 4)
    only = set(sys.argv[4].split(",")) if len(sys.argv) > 4 and sys.argv[4] else None
    known = {j[0] for j in shots()}
    if only and not only <= known:
        sys.exit("no such shot: " + ", ".join(sorted(only - known)) + "; the shots are " + ", ".join(sorted(known)))
    Path(out_dir).mkdir(parents=True, exist_ok=True)
    # The longest runs first, so the pool ends together.
    todo = sorted((j for j in shots() if not only or j[0] in only), key=lambda j: -j[5])
    with ThreadPoolExecutor(jobs) as pool:
        results = list(pool.map(lambda j: run(exe, out_dir, j), todo))
    order = {j[0]: i for i, j in enumerate(shots())}
    results.sort(key=lambda r: order[r[0]])
    cells = "\n".join(
        f'<figure><img src="{html.escape(n)}.png" alt="{html.escape(c)}"><figcaption>{html.escape(c)}'
        f"</figcaption></figure>" if ok else f"<figure><figcaption>{html.escape(c)}: no picture</figcaption></figure>"
        for n, c, ok in results)
    Path(out_dir, "index.html").write_text(f"""<!doctype html>
<html><head><meta charset="utf-8"><title>Kernelworks: every screen</title>
<style>body{{font-family:sans-serif;background:#222;color:#eee;margin:16px}}
main{{display:flex;flex-wrap:wrap;gap:14px}}figure{{margin:0;width:270px}}
img{{width:270px;height:480px;border-radius:6px;display:block}}figcaption{{font-size:13px;margin-top:4px}}</style>
</head><body><h1>Every screen</h1><main>
{cells}
</main></body></html>
""", encoding="utf-8")
    failed = [n for n, _, ok in results if not ok]
    if failed:
        print("no picture for: " + ", ".join(failed), file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
