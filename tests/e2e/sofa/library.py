"""A small media library made with ffmpeg, once per build folder and shared
by every area of the suite (a lock keeps two areas from making it at once):
songs with Korean tags and a cover, photos, a video with a Korean SAMI
subtitle in CP949, and the tone a radio station sends."""
import fcntl
import os
import shutil
import subprocess

VERSION = "1"  # bump when what is made here changes

SONGS = [  # file, title, artist, frequency
    ("01 아침 햇살.mp3", "아침 햇살", "한빛 악단", 440),
    ("02 비 오는 거리.mp3", "비 오는 거리", "한빛 악단", 523),
    ("03 바다 바람.mp3", "바다 바람", "푸른 물결", 392),
]
PHOTO_SOURCES = ["testsrc2", "smptehdbars", "rgbtestsrc", "gradients=c0=0x264653:c1=0xe9c46a"]
VIDEO = "거실 영상.mp4"
SUBTITLE = """<SAMI>
<HEAD><TITLE>거실 영상</TITLE></HEAD>
<BODY>
<SYNC Start=0><P Class=KRCC>나리온에 오신 것을 환영합니다
<SYNC Start=30000><P Class=KRCC>&nbsp;
</BODY>
</SAMI>
"""


class Library:
    def __init__(self, root):
        self.root = root
        self.music = os.path.join(root, "음악")
        self.photos = os.path.join(root, "사진")
        self.videos = os.path.join(root, "동영상")
        self.tone = os.path.join(root, "tone.mp3")

    def photo_files(self):
        return sorted(os.listdir(self.photos))


def ensure(root):
    """The library under root, made first when it is not there yet."""
    os.makedirs(os.path.dirname(root) or ".", exist_ok=True)
    with open(root + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        marker = os.path.join(root, ".made")
        if not (os.path.exists(marker) and open(marker).read() == VERSION):
            shutil.rmtree(root, ignore_errors=True)
            partial = root + ".partial"
            shutil.rmtree(partial, ignore_errors=True)
            _make(Library(partial))
            os.rename(partial, root)
            with open(marker, "w") as f:
                f.write(VERSION)
    return Library(root)


def _ff(*args):
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", *args],
                   check=True, timeout=120)


def _make(lib):
    for folder in (lib.music, lib.photos, lib.videos):
        os.makedirs(folder)
    cover = os.path.join(lib.root, "cover.png")
    _ff("-f", "lavfi", "-i", "gradients=s=400x400:c0=0x1d3557:c1=0xe63946:d=1", "-frames:v", "1", cover)
    for name, title, artist, frequency in SONGS:
        # Long enough that no song ends while a test looks at it.
        _ff("-f", "lavfi", "-i", f"sine=frequency={frequency}:duration=60", "-i", cover,
            "-map", "0", "-map", "1", "-c:a", "libmp3lame", "-b:a", "96k", "-c:v", "png",
            "-disposition:v", "attached_pic", "-id3v2_version", "3",
            "-metadata", f"title={title}", "-metadata", f"artist={artist}", "-metadata", "album=거실 음악회",
            os.path.join(lib.music, name))
    os.unlink(cover)
    for i, source in enumerate(PHOTO_SOURCES, 1):
        size = ":s=1600x1200" if "=" in source else "=s=1600x1200"
        _ff("-f", "lavfi", "-i", source + size, "-frames:v", "1", "-q:v", "3",
            os.path.join(lib.photos, f"사진 {i:02d}.jpg"))
    # A moving picture (a counter and a sweep), so that every frame differs.
    _ff("-f", "lavfi", "-i", "testsrc=s=640x360:r=25:d=40", "-f", "lavfi", "-i", "sine=frequency=600:duration=40",
        "-c:v", "mpeg4", "-q:v", "5", "-c:a", "aac", "-shortest", os.path.join(lib.videos, VIDEO))
    with open(os.path.join(lib.videos, os.path.splitext(VIDEO)[0] + ".smi"), "wb") as f:
        f.write(SUBTITLE.encode("cp949"))
    _ff("-f", "lavfi", "-i", "aevalsrc=0.5*sin(2*PI*440*t)|0.4*sin(2*PI*660*t):s=44100:d=2",
        "-c:a", "libmp3lame", "-b:a", "128k", "-id3v2_version", "0", "-write_xing", "0", lib.tone)
