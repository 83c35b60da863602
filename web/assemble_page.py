#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The zzh authors
# SPDX-License-Identifier: MIT
"""Assembles the one self-contained page zzh.html from the page template and everything it needs:
styles, the page and worker scripts, the engine's JavaScript and WebAssembly, the shipped container,
dictionary and usual readings (base64, byte for byte), the user guide and the icons. The page loads
nothing from the network. Prints the page's size and fails when it reaches the size limit.

The template marks each insertion with an HTML comment <!-- zzh:NAME -->.
"""

import argparse
import base64
import hashlib
import pathlib
import re
import sys

SIZE_LIMIT = 2_500_000  # bytes: the page must stay below 2.5 MB


def script_text(name, text):
    """Text that may stand inside a <script> element: it must not end the element early, nor open
    the parser's escaped-comment state."""
    for bad in ("</script", "<!--"):
        if bad in text.lower():
            sys.exit(f"assemble_page: {name} contains {bad!r}, which would break the page")
    return text


def svg_markup(path):
    """The SVG element of an icon file, without the XML declaration and comments."""
    text = path.read_text(encoding="utf-8")
    text = re.sub(r"<\?xml[^>]*\?>", "", text)
    text = re.sub(r"<!--.*?-->", "", text, flags=re.S)
    return text.strip()


def csp_hash(text):
    """The Content-Security-Policy source that allows exactly this inline script or style."""
    digest = hashlib.sha256(text.encode("utf-8")).digest()
    return "'sha256-" + base64.b64encode(digest).decode("ascii") + "'"


def inline_styles(html):
    """The texts of the <style> elements of an HTML page."""
    return re.findall(r"<style[^>]*>(.*?)</style>", html, flags=re.S | re.I)


def data_script(element_id, data):
    return (f'<script type="application/octet-stream" id="{element_id}">'
            f"{base64.b64encode(data).decode('ascii')}</script>")


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--pages", type=pathlib.Path, required=True, help="folder of the page sources")
    ap.add_argument("--engine", type=pathlib.Path, required=True, help="the engine's JavaScript")
    ap.add_argument("--wasm", type=pathlib.Path, required=True, help="the engine's WebAssembly")
    ap.add_argument("--container", type=pathlib.Path, required=True, help="the shipped wincon.dll")
    ap.add_argument("--dictionary", type=pathlib.Path, required=True, help="the shipped chinaword.txt")
    ap.add_argument("--usual-readings", type=pathlib.Path, required=True, help="the shipped usual_readings.txt")
    ap.add_argument("--guide", type=pathlib.Path, required=True, help="the user guide (HTML)")
    ap.add_argument("--icons", type=pathlib.Path, required=True, help="folder with zzh.svg and edit-copy.svg")
    ap.add_argument("--out", type=pathlib.Path, required=True)
    args = ap.parse_args()

    read = lambda p: p.read_text(encoding="utf-8")
    icon = (args.icons / "zzh.svg").read_bytes()
    style = "\n" + read(args.pages / "zzh.css")
    # The scripts in page order: the engine, the text decoder (which the workers run too), the
    # worker's own script (inert: the page hands it to its workers) and the page's.
    scripts = [
        ('<script id="zzh-engine">', script_text("engine", read(args.engine))),
        ('<script id="zzh-text">', script_text("text.js", read(args.pages / "text.js"))),
        ('<script type="text/plain" id="zzh-worker">', script_text("worker.js", read(args.pages / "worker.js"))),
        ("<script>", script_text("page.js", read(args.pages / "page.js"))),
    ]
    running = [text for tag, text in scripts if "type=" not in tag]
    # The page allows no inline script or style but these, by their hashes; the guide, opened from
    # a blob: URL, keeps the page's policy, so its styles are allowed as well.
    styles = [style] + inline_styles(read(args.guide))
    parts = {
        "script-hashes": " ".join(csp_hash(text) for text in running),
        "style-hashes": " ".join(csp_hash(text) for text in styles),
        "style": "<style>" + style + "</style>",
        "icon": "data:image/svg+xml;base64," + base64.b64encode(icon).decode("ascii"),
        "app-icon": svg_markup(args.icons / "zzh.svg"),
        "copy-icon": svg_markup(args.icons / "edit-copy.svg"),
        "data": "\n".join([
            data_script("zzh-wasm", args.wasm.read_bytes()),
            data_script("zzh-container", args.container.read_bytes()),
            data_script("zzh-dictionary", args.dictionary.read_bytes()),
            data_script("zzh-usual-readings", args.usual_readings.read_bytes()),
            data_script("zzh-guide", args.guide.read_bytes()),
        ]),
        "scripts": "\n".join(tag + text + "</script>" for tag, text in scripts),
    }

    page = read(args.pages / "zzh.html")

    def insert(match):
        name = match.group(1)
        if name not in parts:
            sys.exit(f"assemble_page: unknown insertion {name!r} in zzh.html")
        return parts[name]

    page = re.sub(r"<!-- zzh:([a-z-]+) -->", insert, page)
    data = page.encode("utf-8")
    args.out.write_bytes(data)
    print(f"{args.out.name}: {len(data):,} bytes (limit {SIZE_LIMIT:,})")
    if len(data) >= SIZE_LIMIT:
        args.out.unlink()
        sys.exit(f"assemble_page: {args.out.name} is {len(data):,} bytes, not below {SIZE_LIMIT:,}")


if __name__ == "__main__":
    main()
