#!/usr/bin/python3
"""Makes hesitation test material: German espeak-ng phrases with inserted
hesitation sounds (formant-synthesised and espeak's own, time-stretched),
and the truth (start, end) of every inserted sound.
usage: make_talk.py OUT.wav VOICE RATE SEED SOUNDS NOISE GAIN_DB [LOUDNESS]
  NOISE: "-" (none), the signal-to-noise ratio in dB of white noise, or
  "pDB" for pink noise. LOUDNESS: "LOW,HIGH", the range of the sounds' level
  as a factor of the first phrase's (default 0.5,1.25)."""
import numpy as np, subprocess, sys, os, json, random, tempfile, wave

SR = 16000
PHRASES = [
 "Guten Morgen, meine Damen und Herren", "heute spreche ich über die Entwicklung der Energie",
 "zunächst ein kurzer Blick zurück", "vor zwanzig Jahren war die Windkraft noch teuer",
 "und dann kam die Sonne ins Spiel", "das bedeutet für uns eine ganze Menge",
 "wir haben also drei Möglichkeiten", "die erste ist die einfachste",
 "aber sie ist auch die teuerste", "deshalb schlage ich vor, dass wir",
 "mit der zweiten beginnen", "die Zahlen auf der nächsten Folie zeigen das",
 "im letzten Quartal stieg der Umsatz", "das hat uns alle überrascht",
 "und genau darum geht es heute", "lassen Sie mich das kurz erklären",
 "es gibt natürlich auch Risiken", "die Versorgung muss sicher bleiben",
 "ich komme jetzt zum zweiten Punkt", "vielen Dank für Ihre Aufmerksamkeit",
]

def read_wav(path):
    with wave.open(path) as w:
        assert w.getframerate() == SR and w.getnchannels() == 1
        return np.frombuffer(w.readframes(w.getnframes()), dtype=np.int16).astype(np.float64) / 32768

def write_wav(path, x):
    y = np.clip(np.round(x * 32767), -32768, 32767).astype(np.int16)
    with wave.open(path, "wb") as w:
        w.setnchannels(1); w.setsampwidth(2); w.setframerate(SR); w.writeframes(y.tobytes())

def espeak(text, voice, rate, pitch=50, pitch_range=None):
    """pitch_range: espeak's pitch range in per cent for the whole text (its
    intonation moves less with less); None leaves espeak's own."""
    with tempfile.TemporaryDirectory() as d:
        raw, out = os.path.join(d, "r.wav"), os.path.join(d, "o.wav")
        options = []
        if pitch_range is not None:
            options, text = ["-m"], '<speak><prosody range="%d%%">%s</prosody></speak>' % (pitch_range, text)
        subprocess.run(["espeak-ng", "-v", voice, "-s", str(rate), "-p", str(pitch)] + options + ["-w", raw, text],
                       check=True, stderr=subprocess.DEVNULL)
        subprocess.run(["sox", "-D", raw, "-r", str(SR), "-c", "1", "-b", "16", out], check=True)
        x = read_wav(out)
    # trim espeak's padding silence
    nz = np.nonzero(np.abs(x) > 0.003)[0]
    return x[nz[0]:nz[-1] + 1] if len(nz) else x

def stretch(x, factor):
    with tempfile.TemporaryDirectory() as d:
        a, b = os.path.join(d, "a.wav"), os.path.join(d, "b.wav")
        write_wav(a, x)
        subprocess.run(["sox", "-D", a, b, "tempo", "-s", str(1.0 / factor)], check=True)
        return read_wav(b)

def resonator(x, f, bw):
    r = np.exp(-np.pi * bw / SR); th = 2 * np.pi * f / SR
    a1, a2 = -2 * r * np.cos(th), r * r
    from scipy.signal import lfilter
    return lfilter([1 + a1 + a2], [1, a1, a2], x)

VOWELS = {"E": [(550, 80), (1800, 100), (2550, 140)], "@": [(500, 80), (1450, 100), (2450, 140)],
          "2": [(420, 70), (1400, 90), (2250, 140)], "m": [(260, 60), (1100, 300), (2300, 400)]}

def formant_hes(kind, seconds, f0, rng):
    """A synthetic hesitation: glottal pulses at f0 (falling by up to 2 semitones),
    through the formants of [ɛ], [ə], [ø]; 'Em' closes into [m]; 'hm' is [m] alone."""
    n = int(seconds * SR)
    fall = rng.uniform(0, 2.0)
    f = f0 * 2 ** (-fall / 12 * np.linspace(0, 1, n)) * (1 + 0.004 * rng.standard_normal(n).cumsum() / np.sqrt(np.arange(1, n + 1)))
    ph = np.cumsum(f / SR)
    src = (ph % 1.0) - 0.5  # sawtooth
    src = np.diff(np.concatenate([[0], src]))  # pulses
    src += 0.002 * rng.standard_normal(n)
    def shape(v, s):
        y = s
        for (ff, bw) in VOWELS[v]:
            y = resonator(y, ff * rng.uniform(0.95, 1.05), bw)
        return y
    if kind == "hm":
        y = shape("m", src) * 0.5
    elif kind == "Em":
        k = int(n * rng.uniform(0.55, 0.75))
        y = np.concatenate([shape("E", src[:k]), shape("m", src[k:]) * 0.5])
    else:
        y = shape({"E": "E", "@": "@", "2": "2"}[kind], src)
    env = np.minimum(1, np.minimum(np.arange(n) / (0.04 * SR), (n - np.arange(n)) / (0.06 * SR)))
    return y * env

def level(x):
    return np.sqrt(np.mean(x[np.abs(x) > 0.01] ** 2)) if np.any(np.abs(x) > 0.01) else 1e-3

def pink(n, rng):
    """Noise falling by 3 dB an octave (a room's hum and hiss more than a
    hiss alone), from white noise shaped in the frequency domain."""
    spectrum = np.fft.rfft(rng.standard_normal(n))
    spectrum /= np.sqrt(np.maximum(np.arange(len(spectrum)), 1))
    y = np.fft.irfft(spectrum, n)
    return y / np.sqrt(np.mean(y ** 2))

def make(path, voice, rate, seed, n_hes, noise_db=None, gain_db=0.0, pink_noise=False, loudness=(0.5, 1.25)):
    rng = random.Random(seed); nrng = np.random.default_rng(seed)
    # Drawn apart from the rest, so that a talk's phrases, pauses and
    # sounds stay where they were whatever is decided here.
    intonation = random.Random(seed * 7919 + 1)
    out, truth, t = [], [], 0.0
    phrases = PHRASES[:] ; rng.shuffle(phrases)
    pitch = rng.choice([35, 45, 55, 65])
    hes_after = set(rng.sample(range(len(phrases)), min(n_hes, len(phrases))))
    speech_level = None
    for i, ph in enumerate(phrases):
        x = espeak(ph, voice, rate, pitch)
        if speech_level is None: speech_level = level(x)
        out.append(x); t += len(x) / SR
        if i in hes_after:
            attached = rng.random() < 0.35
            if not attached:
                g = np.zeros(int(rng.uniform(0.15, 0.6) * SR)); out.append(g); t += len(g) / SR
            dur = rng.uniform(0.3, 0.9)
            if rng.random() < 0.5:
                kind = rng.choice(["E", "@", "2", "Em", "hm"])
                f0 = 55 * 2 ** ((pitch - 50) / 12 * 0.5) * 2 ** (rng.uniform(-1, 1) / 12) * 2  # near the voice's pitch
                h = formant_hes(kind, dur, f0 * (1.0 if "+f" not in voice else 1.8), nrng)
            else:
                word = rng.choice(["äh", "ähm", "öh", "hm"])
                # Spoken alone, espeak-ng gives the word a statement's fall of
                # about 4 semitones; a hesitation holds its pitch or lets it
                # sink by a semitone or two, as a narrow range gives it. One
                # in five keeps the full fall.
                flat = intonation.random() < 0.8
                h = espeak(word, voice, rate, pitch, intonation.uniform(0, 40) if flat else None)
                h = stretch(h, dur / (len(h) / SR))
                kind = ("espeak:" if flat else "espeak-fall:") + word
            # By default from 6 dB softer than the first phrase to 2 dB
            # louder: spoken as softly as an afterthought or as loudly as the
            # words.
            h = h / level(h) * speech_level * rng.uniform(*loudness)
            truth.append((t, t + len(h) / SR, kind)); out.append(h); t += len(h) / SR
            if rng.random() < 0.5:
                continue  # the next phrase follows the hesitation at once
        g = np.zeros(int(rng.uniform(0.2, 0.8) * SR)); out.append(g); t += len(g) / SR
    x = np.concatenate(out) * 10 ** (gain_db / 20)
    if noise_db is not None:
        noise = pink(len(x), nrng) if pink_noise else nrng.standard_normal(len(x))
        x = x + noise * level(x) * 10 ** (-noise_db / 20)
    write_wav(path, x)
    with open(path + ".truth", "w") as f:
        for s, e, k in truth: f.write(f"{s:.3f},{e:.3f},{k}\n")

if __name__ == "__main__":
    noise = sys.argv[6]
    make(*sys.argv[1:3], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]),
         None if noise == "-" else float(noise.lstrip("p")), float(sys.argv[7]), noise.startswith("p"),
         tuple(map(float, sys.argv[8].split(","))) if len(sys.argv) > 8 else (0.5, 1.25))
