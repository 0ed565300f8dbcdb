"""Screenshot figures of deskhand against the tools a user would otherwise pick, all measured in
one run on one private 1920 x 1080 virtual screen showing gtk3-widget-factory.

    /usr/bin/python3 bench/deskhand_screenshot_figures.py [path/to/deskhand] [--shots N]

Prints a Markdown table of medians (milliseconds per shot, each doing capture, scale to
1456 x 819, JPEG at quality 75 and base64), and the daemon's peak memory. Installs the peers it
compares with (scrot, ImageMagick) through apt-get when they are missing.
"""

import argparse
import base64
import io
import json
import os
import shlex
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from desktop import DEBIAN_PYTHON, Desktop  # noqa: E402

WIDTH, HEIGHT = 1920, 1080
TARGET = (1456, 819)
PEER_PACKAGES = {"scrot": "scrot", "import": "imagemagick", "convert": "imagemagick"}

# A warm Pillow loop, the quickest script a user would write: ImageGrab, LANCZOS, JPEG 75,
# base64, one shot per line read. Also times the JPEG encode alone of the same scaled picture,
# the floor any screenshot tool pays.
PILLOW_SERVER = r"""
import base64, io, json, os, sys, time
from PIL import Image, ImageGrab
for _ in sys.stdin:
    t0 = time.perf_counter()
    image = ImageGrab.grab(xdisplay=os.environ["DISPLAY"])
    image = image.resize((1456, 819), Image.LANCZOS)
    t1 = time.perf_counter()
    buffer = io.BytesIO()
    image.save(buffer, "JPEG", quality=75)
    t2 = time.perf_counter()
    text = base64.b64encode(buffer.getvalue())
    t3 = time.perf_counter()
    print(json.dumps({"whole": (t3 - t0) * 1000, "encode": (t2 - t1) * 1000}), flush=True)
"""


def ensure_peers():
    missing = sorted({package for tool, package in PEER_PACKAGES.items() if not shutil.which(tool)})
    if not missing:
        return
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(sudo + ["apt-get", "update", "-qq"], check=True, env=env)
    subprocess.run(sudo + ["apt-get", "install", "-y", "-qq", "--no-install-recommends"] + missing,
                   check=True, env=env, stdout=subprocess.DEVNULL)


class Daemon:
    def __init__(self, binary, env):
        self.proc = subprocess.Popen([binary], env=env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)

    def timed(self, line):
        """Milliseconds from writing the request line to reading the whole response line."""
        t0 = time.perf_counter()
        self.proc.stdin.write(line.encode() + b"\n")
        self.proc.stdin.flush()
        response = self.proc.stdout.readline()
        elapsed = (time.perf_counter() - t0) * 1000
        answer = json.loads(response)
        if answer.get("ok") is not True:
            raise RuntimeError(f"{line} answered {response[:200]!r}")
        return elapsed, answer

    def cpu_ms(self):
        """User plus system CPU time the daemon has used so far."""
        with open(f"/proc/{self.proc.pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) * 1000 / os.sysconf("SC_CLK_TCK")

    def peak_kib(self):
        with open(f"/proc/{self.proc.pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return None

    def close(self):
        self.proc.stdin.close()
        self.proc.wait(timeout=10)


class PillowPeer:
    def __init__(self, env):
        self.proc = subprocess.Popen([DEBIAN_PYTHON, "-c", PILLOW_SERVER], env=env, text=True,
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE)

    def shot(self):
        self.proc.stdin.write("shot\n")
        self.proc.stdin.flush()
        return json.loads(self.proc.stdout.readline())

    def close(self):
        self.proc.stdin.close()
        self.proc.wait(timeout=10)


def shell_ms(desk, command):
    t0 = time.perf_counter()
    result = subprocess.run(["sh", "-c", command], env=desk.env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    if result.returncode != 0:
        raise RuntimeError(f"{command} failed")
    return (time.perf_counter() - t0) * 1000


def scrot_command(folder):
    """scrot writes a file: into the desktop's own temporary folder, removed with it."""
    png = shlex.quote(os.path.join(folder, "scrot.png"))
    return (f"scrot -o -z {png} && convert {png} "
            "-resize '1456x819!' -quality 75 jpg:- | base64 -w0")


IMPORT = "import -silent -window root -resize '1456x819!' -quality 75 jpg:- | base64 -w0"
SCREENSHOT = '{"action":"screenshot"}'
REGION = '{"action":"screenshot_region","regionX":200,"regionY":150,"regionW":400,"regionH":300}'


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("deskhand", nargs="?", default=os.path.join(HERE, "..", "build", "deskhand", "deskhand"))
    parser.add_argument("--shots", type=int, default=30)
    args = parser.parse_args()
    ensure_peers()

    with Desktop(width=WIDTH, height=HEIGHT, accessibility=False) as desk:
        app = desk.start_app(["gtk3-widget-factory"])
        desk.wait_window(app.pid)
        time.sleep(1.0)
        rows = []

        daemon = Daemon(os.path.abspath(args.deskhand), desk.env)
        daemon.timed('{"action":"ping"}')  # answered once the start-up query is done
        idle_kib = daemon.peak_kib()
        pillow_peer = PillowPeer(desk.env)
        # Warm every tool once, then take turns shot by shot, so a load that comes and goes on
        # the machine weighs on all of them alike.
        daemon.timed(SCREENSHOT)
        daemon.timed(REGION)
        pillow_peer.shot()
        times = {key: [] for key in ("shot", "region", "pillow", "encode", "scrot", "import")}
        peer_every = 3
        shot_cpu = 0.0
        for i in range(args.shots):
            cpu_before = daemon.cpu_ms()
            times["shot"].append(daemon.timed(SCREENSHOT)[0])
            shot_cpu += daemon.cpu_ms() - cpu_before
            times["region"].append(daemon.timed(REGION)[0])
            pillow_times = pillow_peer.shot()
            times["pillow"].append(pillow_times["whole"])
            times["encode"].append(pillow_times["encode"])
            if i % peer_every == 0:
                times["scrot"].append(shell_ms(desk, scrot_command(desk.tmp)))
                times["import"].append(shell_ms(desk, IMPORT))
        _, answer = daemon.timed(SCREENSHOT)
        peak_kib = daemon.peak_kib()
        daemon.close()
        pillow_peer.close()
        jpeg_bytes = len(base64.b64decode(answer["data"]))
        shot, region, encode, scrot, magick = (statistics.median(times[k]) for k in
                                               ("shot", "region", "encode", "scrot", "import"))
        pillow = {"whole": statistics.median(times["pillow"]), "encode": encode}
        peer_shots = len(times["scrot"])

        rows.append(("deskhand `screenshot` (request line in, response line out)", shot))
        rows.append(("deskhand `screenshot_region` 400 x 300", region))
        rows.append(("Pillow warm loop: ImageGrab, LANCZOS, JPEG 75, base64", pillow["whole"]))
        rows.append(("scrot to PNG, ImageMagick convert, base64", scrot))
        rows.append(("ImageMagick import -resize -quality 75, base64", magick))
        rows.append(("JPEG encode alone of the 1456 x 819 picture (libjpeg-turbo via Pillow)", pillow["encode"]))

        fastest_peer = min(pillow["whole"], scrot, magick)
        print(f"| what | median ms ({args.shots} shots; peers' CLI pipelines {peer_shots}) |")
        print("|---|---|")
        for name, ms in rows:
            print(f"| {name} | {ms:.1f} |")
        print()
        print(f"- deskhand CPU time per `screenshot` (its own process, mean): {shot_cpu / args.shots:.1f} ms")
        print(f"- deskhand / fastest peer: {shot / fastest_peer:.2f} (goal at most 0.25)")
        print(f"- deskhand / JPEG encode alone: {shot / pillow['encode']:.2f} (goal at most 2)")
        print(f"- deskhand peak memory (VmHWM): {peak_kib / 1024:.1f} MiB after all shots "
              f"({idle_kib / 1024:.1f} MiB after start-up; goal under 40 MB)")
        print(f"- JPEG of the default screenshot: {jpeg_bytes} bytes")


if __name__ == "__main__":
    main()
