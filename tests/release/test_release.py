#!/usr/bin/env python3
"""Runs scripts/release.sh as a maker would and checks what it leaves behind.

    test_release.py SOURCE_DIR WORK_DIR [unittest arguments]

The releases build in WORK_DIR/build and WORK_DIR/tool, which every run reuses. The
checks do not trust the script's own word: the payloads are taken out of the .exe's
resources and unpacked with the payload tool, the version is read from its version
information and manifest, the hash is recomputed, and signatures are checked with
osslsigncode against a certificate made here. What the script says it made is
checked against all of these.
"""
import hashlib
import os
import random
import re
import shlex
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import unittest

# The PE checks' reader of the .exe, imported without leaving compiled files in the checkout.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "pe"))
from check_updater import RT_MANIFEST, RT_VERSION, PeImage, manifest_version, version_info  # noqa: E402

SOURCE = WORK = None
RT_RCDATA = 10
SIGNING_TIME = 1765584000  # 2025-12-13 00:00:00 UTC


def release(*args, env=None, prefix=(), cwd=None):
    environment = dict(os.environ, RELEASE_BUILD_DIR=os.path.join(WORK, "build"),
                       RELEASE_TOOL_BUILD_DIR=os.path.join(WORK, "tool"))
    environment.pop("SOURCE_DATE_EPOCH", None)
    environment.update(env or {})
    return subprocess.run([*prefix, os.path.join(SOURCE, "scripts", "release.sh"), *args], env=environment,
                          cwd=cwd, capture_output=True, text=True, timeout=900)


def unpacked_resource(exe, name, scratch, tool):
    """The file the updater would write from one of its payloads, unpacked by tool."""
    with open(exe, "rb") as f:
        data = PeImage(f.read()).named_resources(RT_RCDATA)[name]
    packed, unpacked = os.path.join(scratch, name + ".payload"), os.path.join(scratch, name + ".out")
    with open(packed, "wb") as f:
        f.write(data)
    subprocess.run([tool, "unpack", packed, unpacked], check=True)
    with open(unpacked, "rb") as f:
        return f.read()


def read(path):
    with open(path, "rb") as f:
        return f.read()


def project_version():
    """The version the project defines: project(... VERSION x.y.z.w) in its CMakeLists.txt."""
    with open(os.path.join(SOURCE, "CMakeLists.txt")) as f:
        return re.search(r"^project\(\S+ VERSION (\S+)", f.read(), re.M).group(1)


def carried_versions(exe):
    """Every version the .exe carries: the fixed file and product versions and the strings
    of its version information, and its manifest's. One version gives a set of one."""
    image = PeImage(read(exe))
    (info,) = image.resources(RT_VERSION)
    (manifest,) = image.resources(RT_MANIFEST)
    file_version, product_version, strings = version_info(info)
    return {".".join(map(str, file_version)), ".".join(map(str, product_version)), strings["FileVersion"],
            strings["ProductVersion"], manifest_version(manifest)}


def checksum_place(image):
    """Where the PE header's checksum of the whole file lies: (offset, size)."""
    return struct.unpack_from("<I", image, 0x3C)[0] + 24 + 64, 4


def pe_checksum(image):
    """The checksum the PE header holds: the file's 16-bit words summed with the carries
    folded back in, the checksum field taken as zero, plus the file's length."""
    at, size = checksum_place(image)
    data = image[:at] + bytes(size) + image[at + size:] + bytes(len(image) % 2)
    total = 0
    for (word,) in struct.iter_unpack("<H", data):
        total += word
        total = (total & 0xFFFF) + (total >> 16)
    return total + len(image)


def summary(stdout):
    """The fields of the summary a release ends with, after "release: made PATH"."""
    lines = stdout.splitlines()
    made = [i for i, line in enumerate(lines) if line.startswith("release: made ")]
    if len(made) != 1:
        return {}
    fields = {"made": lines[made[0]][len("release: made "):]}
    for line in lines[made[0] + 1:]:
        key, _, value = line.partition(":")
        fields[key.strip()] = value.strip()
    return fields


def openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True, capture_output=True)


def make_certificate(folder, name, usage="codeSigning", issuer=None):
    """A throw-away certificate with its key: NAME.pem and NAME.key in FOLDER, self-signed
    or issued by ISSUER (the name of another one)."""
    extensions = [f"extendedKeyUsage={usage}", "keyUsage=digitalSignature"]
    if issuer is None:
        openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", f"{name}.key", "-out", f"{name}.pem",
                "-days", "3650", "-subj", f"/CN=Release Test {name}", *sum((["-addext", e] for e in extensions), []),
                cwd=folder)
        return
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", f"{name}.key", "-out", f"{name}.csr",
            "-subj", f"/CN=Release Test {name}", cwd=folder)
    with open(os.path.join(folder, f"{name}.ext"), "w") as f:
        f.write("\n".join(extensions) + "\n")
    openssl("x509", "-req", "-in", f"{name}.csr", "-CA", f"{issuer}.pem", "-CAkey", f"{issuer}.key",
            "-CAcreateserial", "-days", "365", "-extfile", f"{name}.ext", "-out", f"{name}.pem", cwd=folder)


class ReleaseCase(unittest.TestCase):
    """A scratch folder with the two new files: a scenario file unlike the stand-in, and an
    empty readme (an empty file is a valid payload of size 0)."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="release-test-")
        self.addCleanup(shutil.rmtree, self.dir)
        rng = random.Random(13)
        words = [bytes(rng.randrange(0x81, 0xA0) for _ in range(2)) * rng.randrange(1, 4) for _ in range(300)]
        self.med = self.path("new.med")
        with open(self.med, "wb") as f:
            f.write(b"MED2" + b"".join(rng.choice(words) + bytes([rng.randrange(256)]) for _ in range(20000)))
        self.readme = self.path("readme-empty.txt")
        open(self.readme, "wb").close()
        # The payload tool that the releases build.
        self.tool = os.path.join(WORK, "tool", "tools", "payload", "payload")

    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    def assertReleased(self, result, out, version=None, signer=None):
        """A release in out made from the case's files, carrying version (by default the
        project's), signed by the certificate whose subject names signer or unsigned, and
        a summary that says so. Gives the .exe's SHA-256."""
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(sorted(os.listdir(out)), ["updater.exe", "updater.exe.sha256"])
        exe = read(os.path.join(out, "updater.exe"))
        digest = hashlib.sha256(exe).hexdigest()
        self.assertEqual(read(os.path.join(out, "updater.exe.sha256")).decode(), digest + "  updater.exe\n")
        self.assertEqual(unpacked_resource(os.path.join(out, "updater.exe"), "SCR2", self.dir, self.tool),
                         read(self.med))
        self.assertEqual(unpacked_resource(os.path.join(out, "updater.exe"), "TXT", self.dir, self.tool), b"")
        version = version or project_version()
        self.assertEqual(carried_versions(os.path.join(out, "updater.exe")), {version})
        said = summary(result.stdout)
        self.assertEqual(said.get("made"), os.path.join(os.path.realpath(out), "updater.exe"), result.stdout)
        self.assertEqual(said["version"], version)
        self.assertEqual(said["size"], "%d bytes" % len(exe))
        self.assertEqual(said["SHA-256"].split()[0], digest)
        if signer is None:
            self.assertRegex(said["signer"], r"^unsigned ")
        else:
            self.assertRegex(said["signer"], "^" + re.escape(signer) + " ")
        self.assertEqual(said["time stamp"].split()[0], "none")
        self.assertNoLeftovers()
        return digest

    def assertNoLeftovers(self):
        self.assertEqual([n for n in os.listdir(self.dir) if n.startswith(".release")], [])


def git_status():
    return subprocess.run(["git", "status", "--porcelain", "--ignored=no"], cwd=SOURCE, capture_output=True,
                          text=True).stdout


class Unsigned(ReleaseCase):
    def test_two_runs_give_the_same_bytes_from_the_given_files_and_leave_the_checkout_alone(self):
        before = git_status()
        first = release("--med", self.med, "--readme", self.readme, "--out", self.path("first"))
        digest = self.assertReleased(first, self.path("first"))
        # The second run, from another folder with names relative to it, replaces what an
        # earlier release left in an existing folder.
        os.mkdir(self.path("second"))
        for name in ("updater.exe", "updater.exe.sha256"):
            with open(self.path("second", name), "w") as f:
                f.write("an older release\n")
        second = release("--med", os.path.basename(self.med), "--readme", os.path.basename(self.readme), "--out",
                         "second", cwd=self.dir)
        self.assertEqual(self.assertReleased(second, self.path("second")), digest)
        self.assertEqual(git_status(), before)
        verify = subprocess.run(["osslsigncode", "verify", "-in", self.path("first", "updater.exe")],
                                capture_output=True, text=True)
        self.assertNotEqual(verify.returncode, 0, "an unsigned release carries a signature")

    def test_a_release_needs_no_test_framework(self):
        # GoogleTest hidden from the release, as on a maker's machine without it:
        # empty folders mounted over it, in a mount namespace of the release's own; and
        # build folders of its own, whose caches remember no earlier configuration.
        if os.geteuid() != 0 or shutil.which("unshare") is None:
            self.skipTest("hiding GoogleTest takes root and unshare")
        hidden = [p for p in ("/usr/include/gtest", "/usr/include/gmock", "/usr/src/googletest",
                              "/usr/lib/x86_64-linux-gnu/cmake/GTest") if os.path.isdir(p)]
        script = "".join("mount -t tmpfs none %s && " % shlex.quote(p) for p in hidden)
        script += '[ ! -e /usr/include/gtest/gtest.h ] && exec "$0" "$@"'
        result = release("--med", self.med, "--readme", self.readme, "--out", self.path("out"),
                         env={"RELEASE_BUILD_DIR": self.path("build"), "RELEASE_TOOL_BUILD_DIR": self.path("tool")},
                         prefix=("unshare", "--mount", "--propagation", "private", "sh", "-c", script))
        self.tool = self.path("tool", "tools", "payload", "payload")
        self.assertReleased(result, self.path("out"))


class Signed(ReleaseCase):
    def setUp(self):
        super().setUp()
        make_certificate(self.dir, "maker")
        with open(self.path("password"), "w") as f:
            f.write("correct horse\n")
        openssl("pkcs12", "-export", "-inkey", "maker.key", "-in", "maker.pem", "-out", "maker.p12",
                "-passout", "file:password", cwd=self.dir)
        self.env = {"SOURCE_DATE_EPOCH": str(SIGNING_TIME)}

    def run_release(self, out, *signing):
        return release("--med", self.med, "--readme", self.readme, "--out", self.path(out), *signing, env=self.env)

    def verify(self, exe, ca):
        return subprocess.run(["osslsigncode", "verify", "-in", exe, "-CAfile", ca, "-ignore-cdp"],
                              capture_output=True, text=True)

    def test_pkcs12_and_pem_sign_alike_verifiably_and_reproducibly(self):
        pkcs12 = ("--pkcs12", self.path("maker.p12"), "--password-file", self.path("password"))
        pem = ("--key", self.path("maker.key"), "--cert", self.path("maker.pem"))
        results = {out: self.run_release(out, *signing) for out, signing in
                   (("p12-a", pkcs12), ("p12-b", pkcs12), ("pem", pem))}
        signed = {out: self.assertReleased(result, self.path(out), signer="CN = Release Test maker")
                  for out, result in results.items()}
        self.assertEqual(signed["p12-a"], signed["p12-b"])
        self.assertEqual(signed["p12-a"], signed["pem"])

        verify = self.verify(self.path("pem", "updater.exe"), self.path("maker.pem"))
        self.assertEqual(verify.returncode, 0, verify.stdout + verify.stderr)
        self.assertRegex(verify.stdout, r"Message digest algorithm *: SHA256")
        self.assertIn("Signing time: Dec 13 00:00:00 2025 GMT", verify.stdout)
        self.assertIn("Subject: /CN=Release Test maker", verify.stdout)
        # What was signed is the release an unsigned run makes.
        subprocess.run(["osslsigncode", "remove-signature", "-in", self.path("pem", "updater.exe"), "-out",
                        self.path("stripped.exe")], check=True, capture_output=True)
        unsigned = release("--med", self.med, "--readme", self.readme, "--out", self.path("unsigned"))
        self.assertEqual(hashlib.sha256(read(self.path("stripped.exe"))).hexdigest(),
                         self.assertReleased(unsigned, self.path("unsigned")))

        # Another certificate is not what signed it.
        make_certificate(self.dir, "stranger")
        self.assertNotEqual(self.verify(self.path("pem", "updater.exe"), self.path("stranger.pem")).returncode, 0)

    def test_a_time_stamping_server_that_does_not_answer_stops_the_release(self):
        # A port that is bound but not listening refuses the connection: no server is contacted.
        with socket.socket() as reserved:
            reserved.bind(("127.0.0.1", 0))
            url = "http://127.0.0.1:%d/" % reserved.getsockname()[1]
            result = self.run_release("stamped", "--key", self.path("maker.key"), "--cert", self.path("maker.pem"),
                                      "--timestamp", url)
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertIn(f"is the time-stamping server {url} reachable?", result.stderr)
        self.assertFalse(os.path.exists(self.path("stamped")))
        self.assertNoLeftovers()

    def test_a_certificate_from_a_ca_needs_its_chain_and_a_failed_check_leaves_nothing(self):
        openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "3650",
                "-subj", "/CN=Release Test CA", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                "keyUsage=keyCertSign", cwd=self.dir)
        make_certificate(self.dir, "leaf", issuer="ca")
        alone = self.run_release("alone", "--key", self.path("leaf.key"), "--cert", self.path("leaf.pem"))
        self.assertEqual(alone.returncode, 2, alone.stdout + alone.stderr)
        self.assertIn("does not verify", alone.stderr)
        self.assertFalse(os.path.exists(self.path("alone")))
        self.assertNoLeftovers()

        with open(self.path("chain.pem"), "wb") as f:
            f.write(read(self.path("leaf.pem")) + read(self.path("ca.pem")))
        chained = self.run_release("chained", "--key", self.path("leaf.key"), "--cert", self.path("chain.pem"))
        self.assertReleased(chained, self.path("chained"), signer="CN = Release Test leaf")
        verify = self.verify(self.path("chained", "updater.exe"), self.path("ca.pem"))
        self.assertEqual(verify.returncode, 0, verify.stdout + verify.stderr)


class Versioned(ReleaseCase):
    def test_the_version_given_is_the_one_players_see_and_all_that_changes(self):
        # Every number differs, in text of the same length: the resources keep their places.
        versions = {"first": "1.2.0.0", "second": "9.8.7.6"}
        for out, version in versions.items():
            result = release("--med", self.med, "--readme", self.readme, "--version", version, "--out",
                             self.path(out))
            self.assertReleased(result, self.path(out), version=version)
        # A release without --version carries the project's again, whatever came before.
        plain = release("--med", self.med, "--readme", self.readme, "--out", self.path("plain"))
        self.assertReleased(plain, self.path("plain"))

        first, second = (read(self.path(out, "updater.exe")) for out in versions)
        self.assertEqual(len(first), len(second))

        def places(image):
            return [range(at, at + size) for kind in (RT_VERSION, RT_MANIFEST)
                    for _, at, size in PeImage(image).resource_places(kind)]

        self.assertEqual(places(first), places(second))
        differing = [i for i, (a, b) in enumerate(zip(first, second)) if a != b]
        # The header's checksum covers them, and is right for each file.
        at, size = checksum_place(first)
        for image in (first, second):
            self.assertEqual(struct.unpack_from("<I", image, at)[0], pe_checksum(image))
        elsewhere = [i for i in differing if not any(i in place for place in [*places(first), range(at, at + size)])]
        self.assertEqual(elsewhere, [], "bytes outside the version information and the manifest differ")
        for place in places(first):
            self.assertTrue(any(i in place for i in differing), "the version information or manifest is the same")


class Preset(unittest.TestCase):
    def test_the_release_preset_leaves_a_release_in_dist_alone(self):
        # In a copy of the checkout, so that its dist/ and build/ are the test's own.
        scratch = tempfile.mkdtemp(prefix="release-preset-")
        self.addCleanup(shutil.rmtree, scratch)
        tree = os.path.join(scratch, "checkout")
        top = {"build", "dist", ".git"}
        shutil.copytree(SOURCE, tree, symlinks=True,
                        ignore=lambda folder, names: top & set(names) if os.path.samefile(folder, SOURCE) else ())
        dist = os.path.join(tree, "dist")
        os.mkdir(dist)
        release_files = {"updater.exe": b"MZ a maker's signed release\n",
                         "updater.exe.sha256": b"0123456789abcdef  updater.exe\n"}
        for name, data in release_files.items():
            with open(os.path.join(dist, name), "wb") as f:
                f.write(data)

        result = subprocess.run(["cmake", "--workflow", "--preset", "release"], cwd=tree, capture_output=True,
                                text=True, timeout=1500)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(sorted(os.listdir(dist)), sorted(release_files))
        for name, data in release_files.items():
            self.assertTrue(read(os.path.join(dist, name)) == data, "dist/%s was replaced" % name)
        # What the preset makes, beside the build it comes from.
        built = os.path.join(tree, "build", "windows", "dist")
        exe = read(os.path.join(built, "updater.exe"))
        self.assertEqual(exe, read(os.path.join(tree, "build", "windows", "app", "updater.exe")))
        self.assertEqual(read(os.path.join(built, "updater.exe.sha256")).decode(),
                         hashlib.sha256(exe).hexdigest() + "  updater.exe\n")


class BadInput(ReleaseCase):
    """Each case stops with exit code 2 and a message naming the problem, before any
    output folder exists."""

    def setUp(self):
        super().setUp()
        make_certificate(self.dir, "maker")
        make_certificate(self.dir, "web", usage="serverAuth")
        for name, text in (("password", "right\n"), ("wrong-password", "wrong\n")):
            with open(self.path(name), "w") as f:
                f.write(text)
        openssl("pkcs12", "-export", "-inkey", "maker.key", "-in", "maker.pem", "-out", "maker.p12",
                "-passout", "file:password", cwd=self.dir)
        openssl("pkcs12", "-export", "-inkey", "web.key", "-in", "web.pem", "-out", "web.p12",
                "-passout", "file:password", cwd=self.dir)
        os.mkdir(self.path("folder"))
        # One byte more than a payload's signed 32-bit size holds, without writing 2 GiB.
        with open(self.path("too-big.med"), "wb") as f:
            f.truncate(2**31)
        with open(self.path("unreadable.txt"), "w") as f:
            f.write("secret\n")
        os.chmod(self.path("unreadable.txt"), 0)
        with open(self.path("a-file"), "w") as f:
            f.write("not a folder\n")

    def test_table(self):
        med, readme = self.med, self.readme
        p12 = ("--pkcs12", self.path("maker.p12"), "--password-file", self.path("password"))
        # Root reads any file; without its file-access capabilities it reads like anyone else.
        unprivileged = ("setpriv", "--bounding-set", "-dac_override,-dac_read_search") if os.geteuid() == 0 else ()
        cases = [
            ("no --med", ["--readme", readme], "--med PATH is missing"),
            ("no --readme", ["--med", med], "--readme PATH is missing"),
            ("option without value", ["--readme", readme, "--med"], "--med needs a value"),
            ("option followed by option", ["--med", "--readme", readme], "--med needs a value"),
            ("unknown option", ["--med", med, "--readme", readme, "--sign"], "unknown argument '--sign'"),
            ("missing file", ["--med", self.path("nowhere.med"), "--readme", readme], "nowhere.med: no such file"),
            ("folder as file", ["--med", med, "--readme", self.path("folder")], "folder: a folder, not a file"),
            ("unreadable file", ["--med", med, "--readme", self.path("unreadable.txt")],
             "unreadable.txt: cannot be read"),
            ("file beyond 2 GiB - 1", ["--med", self.path("too-big.med"), "--readme", readme],
             "too-big.med: 2147483648 bytes, more than a payload can carry"),
            ("special file", ["--med", "/dev/null", "--readme", readme], "/dev/null: not a regular file"),
            ("output is a file", ["--med", med, "--readme", readme, "--out", self.path("a-file")],
             "a file, not a folder"),
            ("output's parent missing", ["--med", med, "--readme", readme, "--out", self.path("no", "such")],
             "does not exist"),
            ("pkcs12 without password", ["--med", med, "--readme", readme, "--pkcs12", self.path("maker.p12")],
             "--pkcs12 needs --password-file"),
            ("key without cert", ["--med", med, "--readme", readme, "--key", self.path("maker.key")],
             "--key needs --cert"),
            ("both kinds of certificate", ["--med", med, "--readme", readme, *p12, "--cert", self.path("maker.pem")],
             "not both"),
            ("timestamp without certificate", ["--med", med, "--readme", readme, "--timestamp", "http://ts.invalid"],
             "--timestamp needs a certificate"),
            ("timestamp not a web address", ["--med", med, "--readme", readme, *p12, "--timestamp", "ts.invalid"],
             "not an http:// or https:// address"),
            ("wrong password", ["--med", med, "--readme", readme, "--pkcs12", self.path("maker.p12"),
                                "--password-file", self.path("wrong-password")], "cannot be opened with the password"),
            ("not a PKCS#12 file", ["--med", med, "--readme", readme, "--pkcs12", med,
                                    "--password-file", self.path("password")], "cannot be opened with the password"),
            ("server certificate, PKCS#12", ["--med", med, "--readme", readme, "--pkcs12", self.path("web.p12"),
                                             "--password-file", self.path("password")], "not meant for code signing"),
            ("server certificate, PEM", ["--med", med, "--readme", readme, "--key", self.path("web.key"),
                                         "--cert", self.path("web.pem")], "not meant for code signing"),
            ("key of another certificate", ["--med", med, "--readme", readme, "--key", self.path("web.key"),
                                            "--cert", self.path("maker.pem")], "does not belong to the certificate"),
            ("certificate not PEM", ["--med", med, "--readme", readme, "--key", self.path("maker.key"),
                                     "--cert", med], "not a PEM certificate"),
            ("signing time not a number", ["--med", med, "--readme", readme, *p12], "SOURCE_DATE_EPOCH"),
            ("version of three numbers", ["--med", med, "--readme", readme, "--version", "1.2.0"],
             "--version 1.2.0: not four numbers from 0 to 65535"),
            ("version number above 65535", ["--med", med, "--readme", readme, "--version", "1.2.65536.0"],
             "--version 1.2.65536.0: not four numbers from 0 to 65535"),
            ("version number with a leading zero", ["--med", med, "--readme", readme, "--version", "1.02.0.0"],
             "--version 1.02.0.0: not four numbers"),
            ("version with letters", ["--med", med, "--readme", readme, "--version", "v1.2.0.0"],
             "--version v1.2.0.0: not four numbers"),
            ("version without value", ["--med", med, "--readme", readme, "--version"], "--version needs a value"),
        ]
        for name, args, message in cases:
            with self.subTest(name):
                out = self.path("out")
                if "--out" not in args:
                    args = ["--out", out, *args]
                env = {"SOURCE_DATE_EPOCH": "yesterday"} if name == "signing time not a number" else None
                result = release(*args, env=env, prefix=unprivileged if name == "unreadable file" else ())
                self.assertEqual(result.returncode, 2, result.stdout + result.stderr)
                self.assertIn(message, result.stderr)
                self.assertFalse(os.path.exists(out))
                self.assertNoLeftovers()

    def test_help_names_every_option(self):
        result = release("--help")
        self.assertEqual(result.returncode, 0, result.stderr)
        for option in ("--med PATH", "--readme PATH", "--version N.N.N.N", "--out DIR", "--pkcs12 FILE",
                       "--password-file FILE", "--key PEM --cert PEM", "--timestamp URL"):
            self.assertRegex(result.stdout, r"(?m)^  " + re.escape(option) + " ", option)


if __name__ == "__main__":
    SOURCE, WORK = sys.argv.pop(1), sys.argv.pop(1)
    unittest.main(verbosity=2)
