"""A page as headless Chromium draws it, for the corpus generators: the Debian desktop's way of
drawing text in a browser (Skia over FreeType, greyscale, slight hinting, glyphs at fractions
of a pixel), at a device scale of 1.
"""
import os
import shutil
import subprocess
import sys

from PIL import Image


def chromium():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    sys.exit("generate.py: no chromium on PATH (Debian package chromium)")


def screenshot(page, width, height, work):
    """The window of width x height showing the file `page`, as an RGB picture; `work` is a
    scratch folder for the browser's profile and the shot. Ends the program when Chromium fails."""
    shot = os.path.join(work, "shot.png")
    command = [chromium(), "--headless", "--disable-gpu", "--disable-background-networking",
               "--disable-component-update", "--disable-sync", "--no-first-run",
               "--user-data-dir=" + os.path.join(work, "profile"), "--hide-scrollbars",
               "--force-device-scale-factor=1", f"--window-size={width},{height}", "--screenshot=" + shot,
               "file://" + page]
    # Chromium will not start as root without its sandbox off; others keep it.
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        command.insert(2, "--no-sandbox")
    done = subprocess.run(command, capture_output=True, text=True, timeout=120)
    if done.returncode != 0 or not os.path.exists(shot):
        sys.exit("generate.py: chromium failed:\n" + done.stderr)
    image = Image.open(shot).convert("RGB")
    os.remove(shot)
    return image
