#!/usr/bin/env python3
"""The game's sounds as notes of our own: writes one General MIDI file per sound into a folder.

    compose_sounds.py OUT_DIR              writes the .mid files
    compose_sounds.py loop IN.wav OUT.wav  folds the tune's tail past its loop point onto its start

make-sounds.sh renders them with a General MIDI sound font and encodes them for assets/Sounds. Each
sound is a list of notes (start beat, length in beats, channel, pitch, velocity) on instruments picked per
channel; channel 9 is the drum kit.
"""
import array
import struct
import sys
import wave
from pathlib import Path

TICKS = 480  # per beat

# General MIDI programs (counted from 0) and drum keys.
XYLOPHONE, GLOCKENSPIEL, CELESTA, MUSIC_BOX, MARIMBA = 13, 9, 8, 10, 12
PIZZICATO, ACOUSTIC_BASS, BRASS, FLUTE = 45, 32, 61, 73
KICK, CLAP, SNARE, CLOSED_HAT, OPEN_HAT, CRASH, SHAKER, HI_WOOD = 36, 39, 38, 42, 46, 49, 70, 76
DRUMS = 9

NOTE = {n: i for i, n in enumerate(["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"])}


def pitch(name):
    """'C5' -> 72 (middle C is C4 = 60)."""
    return 12 * (int(name[-1]) + 1) + NOTE[name[:-1]]


def var_len(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def midi(notes, programs, bpm, volumes=None):
    """One-track MIDI file of the notes; programs maps a channel to its instrument."""
    events = []  # (tick, order, bytes): note-offs before note-ons at the same tick
    tempo = int(60_000_000 / bpm)
    events.append((0, 0, b"\xff\x51\x03" + tempo.to_bytes(3, "big")))
    for ch, prog in programs.items():
        events.append((0, 1, bytes([0xC0 | ch, prog])))
        events.append((0, 1, bytes([0xB0 | ch, 7, (volumes or {}).get(ch, 100)])))
        events.append((0, 1, bytes([0xB0 | ch, 91, 40])))  # a little reverb
    for start, length, ch, key, vel in notes:
        on, off = int(start * TICKS), int((start + length) * TICKS)
        events.append((on, 3, bytes([0x90 | ch, key, vel])))
        events.append((off, 2, bytes([0x80 | ch, key, 0])))
    events.sort(key=lambda e: (e[0], e[1]))
    track, now = b"", 0
    for tick, _, data in events:
        track += var_len(tick - now) + data
        now = tick
    track += var_len(TICKS) + b"\xff\x2f\x00"
    return b"MThd" + struct.pack(">IHHH", 6, 0, 1, TICKS) + b"MTrk" + struct.pack(">I", len(track)) + track


def pops():
    """Three pops of a kernel bursting: a wood tick and a short high xylophone note, each a little different."""
    out = {}
    for i, (top, wood) in enumerate([("E6", 100), ("G6", 92), ("C#6", 108)], start=1):
        notes = [(0, 0.06, 0, pitch(top), wood), (0, 0.05, DRUMS, HI_WOOD, 70 + 8 * i)]
        out["tap" if i == 1 else f"tap_{i}"] = midi(notes, {0: XYLOPHONE, DRUMS: 0}, 240)
    return out


def burst():
    """The fever burst: a glockenspiel run up two octaves over a brass stab and a crash."""
    run = ["C5", "E5", "G5", "C6", "E6", "G6", "C7"]
    notes = [(i * 0.09, 0.5, 0, pitch(n), 96 + i * 4) for i, n in enumerate(run)]
    notes += [(0.62, 0.9, 1, pitch(n), 100) for n in ("C4", "E4", "G4", "C5")]
    notes += [(0.62, 0.5, DRUMS, CRASH, 100), (0.62, 0.2, DRUMS, KICK, 110)]
    return {"burst": midi(notes, {0: GLOCKENSPIEL, 1: BRASS, DRUMS: 0}, 120)}


def reward():
    """Money in: the two rising notes of a coin on celesta and glockenspiel, then a sparkle."""
    notes = [(0, 0.12, 0, pitch("B5"), 110), (0.12, 0.7, 0, pitch("E6"), 118)]
    notes += [(0, 0.12, 1, pitch("B6"), 80), (0.12, 0.7, 1, pitch("E7"), 90)]
    notes += [(0.5, 0.3, 1, pitch("G#7"), 60), (0.62, 0.3, 1, pitch("B7"), 50)]
    return {"coin": midi(notes, {0: CELESTA, 1: GLOCKENSPIEL}, 120)}


# The tune: eight bars of 4/4 in C major, 112 beats a minute, made to loop: nothing sounds across its end.
BARS = 8
CHORDS = ["C", "Am", "F", "G", "C", "Am", "Dm", "G"]
ROOT = {"C": "C3", "Am": "A2", "F": "F2", "G": "G2", "Dm": "D3"}
TRIAD = {
    "C": ["C4", "E4", "G4"],
    "Am": ["A3", "C4", "E4"],
    "F": ["F3", "A3", "C4"],
    "G": ["G3", "B3", "D4"],
    "Dm": ["D4", "F4", "A4"],
}
# Melody per bar: (beat in the bar, length, note).
MELODY = [
    [(0, 0.5, "E5"), (0.5, 0.5, "G5"), (1, 1, "C6"), (2, 0.5, "B5"), (2.5, 0.5, "G5"), (3, 1, "E5")],
    [(0, 0.5, "A5"), (0.5, 0.5, "G5"), (1, 0.5, "E5"), (1.5, 0.5, "C5"), (2, 1.5, "E5"), (3.5, 0.5, "D5")],
    [(0, 0.5, "C5"), (0.5, 0.5, "F5"), (1, 1, "A5"), (2, 0.5, "G5"), (2.5, 0.5, "F5"), (3, 1, "C5")],
    [(0, 0.5, "D5"), (0.5, 0.5, "G5"), (1, 1, "B5"), (2, 0.5, "A5"), (2.5, 0.5, "B5"), (3, 1, "D6")],
    [(0, 0.5, "E6"), (0.5, 0.5, "D6"), (1, 0.5, "C6"), (1.5, 0.5, "G5"), (2, 1, "E5"), (3, 0.5, "G5"), (3.5, 0.5, "C6")],
    [(0, 0.5, "C6"), (0.5, 0.5, "B5"), (1, 0.5, "A5"), (1.5, 0.5, "E5"), (2, 1.5, "C5"), (3.5, 0.5, "E5")],
    [(0, 0.5, "F5"), (0.5, 0.5, "A5"), (1, 0.5, "D6"), (1.5, 0.5, "C6"), (2, 0.5, "A5"), (2.5, 0.5, "F5"), (3, 1, "D5")],
    [(0, 0.5, "G5"), (0.5, 0.5, "B5"), (1, 0.5, "D6"), (1.5, 0.5, "B5"), (2, 1, "G5"), (3, 0.75, "B4")],
]


def music():
    notes = []
    for bar in range(BARS):
        t = bar * 4
        chord = CHORDS[bar]
        for beat, length, n in MELODY[bar]:
            notes.append((t + beat, length * 0.9, 0, pitch(n), 92 if beat % 1 == 0 else 78))
        # Pizzicato chords on the off-beats, a walking bass on the beats.
        for off in (0.5, 1.5, 2.5, 3.5):
            for n in TRIAD[chord]:
                notes.append((t + off, 0.3, 1, pitch(n), 58))
        root = pitch(ROOT[chord])
        for beat, step in ((0, 0), (1, 7), (2, 12), (3, 7)):
            notes.append((t + beat, 0.8, 2, root + step, 90))
        # Light drums: kick on 1 and 3, a clap on 2 and 4, a shaker on every eighth.
        for beat in (0, 2):
            notes.append((t + beat, 0.2, DRUMS, KICK, 80))
        for beat in (1, 3):
            notes.append((t + beat, 0.2, DRUMS, CLAP, 62))
        for k in range(8):
            notes.append((t + k * 0.5, 0.1, DRUMS, SHAKER, 52 if k % 2 else 64))
    return {"music": midi(notes, {0: MARIMBA, 1: PIZZICATO, 2: ACOUSTIC_BASS, DRUMS: 0}, 112,
                          {0: 110, 1: 80, 2: 100, DRUMS: 90})}


# Seconds each sound lasts in the game (the tune's loop length is exact; the rest are cut after it fades).
MUSIC_SECONDS = BARS * 4 * 60 / 112

def fold_loop(src, dst, seconds):
    """Cuts a rendered tune at its loop length and adds what rings on after it (reverb, the last notes'
    release) to its start, so the loop joins without a click or a gap."""
    with wave.open(src, "rb") as w:
        channels, width, rate = w.getnchannels(), w.getsampwidth(), w.getframerate()
        assert width == 2, "16-bit samples expected"
        samples = array.array("h", w.readframes(w.getnframes()))
    loop = int(round(seconds * rate)) * channels
    if len(samples) < loop:
        samples.extend([0] * (loop - len(samples)))
    body, tail = samples[:loop], samples[loop:]
    for i, v in enumerate(tail[:loop]):
        body[i] = max(-32768, min(32767, body[i] + v))
    with wave.open(dst, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(body.tobytes())


if __name__ == "__main__":
    if sys.argv[1] == "loop":
        fold_loop(sys.argv[2], sys.argv[3], MUSIC_SECONDS)
        sys.exit(0)
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for name, data in {**pops(), **burst(), **reward(), **music()}.items():
        (out / f"{name}.mid").write_bytes(data)
    print(f"{MUSIC_SECONDS:.6f}")
