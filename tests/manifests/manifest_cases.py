"""The release as scripts/write-manifests lays it out, at the tests' own
location: every asset beside SHA256SUMS; winget's manifest set, valid
against winget's schemas 1.10.0 (winget_schemas.py) and naming each zip by
its address and SHA-256; scoop's manifest, with its checkver and
autoupdate; and no release without a location."""

import datetime
import hashlib
import json
import os
import re
import tarfile

import jsonschema
import pytest
import yaml

from conftest import HOMEPAGE, LOCATION, SOURCE, write_manifests
from winget_schemas import SCHEMAS

IDENTIFIER = "Tolvex.Tolvex"
# A zip's name ends in its machine; what winget and scoop call it.
MACHINES = {"x86": ("x86", "32bit"), "AMD64": ("x64", "64bit")}


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


@pytest.fixture(scope="session")
def version(pytestconfig):
    with open(os.path.join(SOURCE, "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"^project\(tolvex VERSION ([^ )]+)", f.read(),
                         re.M).group(1)


@pytest.fixture(scope="session")
def assets(release, version):
    """{name: path} of the release's folder, SHA256SUMS aside."""
    folder = release / version
    return {name: folder / name for name in sorted(os.listdir(folder))
            if name != "SHA256SUMS"}


@pytest.fixture(scope="session")
def zips(assets):
    """{name: (winget's machine, scoop's, SHA-256)} of the release's zips."""
    found = {}
    for name, path in assets.items():
        machine = re.fullmatch(r"tolvex-[0-9.]+-windows-(\w+)\.zip", name)
        if machine:
            found[name] = MACHINES[machine.group(1)] + (sha256(path),)
    assert sorted(m for m, _, _ in found.values()) == ["x64", "x86"]
    return found


@pytest.fixture(scope="session")
def winget(release, version):
    """{manifest type: (the manifest, its text)} of the version's set."""
    folder = release / "winget" / "manifests" / "t" / "Tolvex" / "Tolvex" / \
        version
    manifests = {}
    for name in sorted(os.listdir(folder)):
        text = (folder / name).read_text(encoding="utf-8")
        manifest = yaml.safe_load(text)
        kind = manifest["ManifestType"]
        assert kind not in manifests, "two %s manifests" % kind
        # The file's name says its type.
        assert name == {
            "version": IDENTIFIER + ".yaml",
            "installer": IDENTIFIER + ".installer.yaml",
            "defaultLocale": IDENTIFIER + ".locale.%s.yaml"
                             % manifest.get("PackageLocale")}[kind]
        manifests[kind] = (manifest, text)
    assert sorted(manifests) == ["defaultLocale", "installer", "version"]
    return manifests


@pytest.fixture(scope="session")
def scoop(release):
    return json.loads((release / "scoop" / "tolvex.json").read_text(
        encoding="utf-8"))


@pytest.fixture(scope="session")
def release_date():
    """The package date's day, as every package carries it."""
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if epoch is None:
        with open(os.path.join(SOURCE, "debian", "changelog"),
                  encoding="utf-8") as f:
            trailer = next(line for line in f if line.startswith(" -- "))
        stamp = datetime.datetime.strptime(trailer.split("  ", 1)[1].strip(),
                                           "%a, %d %b %Y %H:%M:%S %z")
    else:
        stamp = datetime.datetime.fromtimestamp(int(epoch),
                                                datetime.timezone.utc)
    return stamp.astimezone(datetime.timezone.utc).strftime("%Y-%m-%d")


def url(version, name):
    return "%s/%s/%s" % (LOCATION, version, name)


class TestAssets:
    def test_every_package_and_the_source_tarball(self, assets, version):
        names = set(assets)
        assert "tolvex-%s.tar.gz" % version in names
        assert "tolvex_%s.orig.tar.gz" % version in names
        assert any(re.fullmatch(r"tolvex_%s-[^_]+\.dsc" % re.escape(version),
                                n) for n in names)
        for machine in ["x86_64", "aarch64"]:
            assert "tolvex-%s-%s-linux.tar.gz" % (version, machine) in names
        for machine in MACHINES:
            assert "tolvex-%s-windows-%s.zip" % (version, machine) in names
        architectures = {re.fullmatch(r"tolvex_[^_]+_(\w+)\.deb", n).group(1)
                         for n in names if n.startswith("tolvex_")
                         and n.endswith(".deb")}
        assert architectures == {"amd64", "arm64", "armel", "armhf", "i386",
                                 "mips64el", "ppc64el", "s390x"}

    def test_the_orig_tarball_is_the_source_tarball(self, assets, version):
        assert sha256(assets["tolvex_%s.orig.tar.gz" % version]) == \
            sha256(assets["tolvex-%s.tar.gz" % version])

    def test_sha256sums_names_every_asset_with_its_digest(self, release,
                                                          version, assets):
        lines = (release / version / "SHA256SUMS").read_text().splitlines()
        listed = {}
        for line in lines:
            digest, name = re.fullmatch(r"([0-9a-f]{64})  (\S+)",
                                        line).groups()
            listed[name] = digest
        assert sorted(listed) == sorted(assets)
        assert list(listed) == sorted(listed)
        for name, path in assets.items():
            assert listed[name] == sha256(path), name

    def test_license_and_notes_are_the_release_s(self, assets, version):
        with open(os.path.join(SOURCE, "LICENSE"), "rb") as f:
            assert assets["LICENSE"].read_bytes() == f.read()
        notes = assets["NEWS"].read_text(encoding="utf-8")
        assert notes.startswith("tolvex %s\n\n* " % version)

    def test_no_source_names_a_placeholder_location(self, assets, version):
        # The sources name no example location (the tests' own, and the
        # Debian packaging's maintainer address aside): a release's
        # addresses are given when it is laid out.
        found = []
        with tarfile.open(assets["tolvex-%s.tar.gz" % version]) as tarball:
            for member in tarball.getmembers():
                path = member.name.split("/", 1)[1]
                if member.isfile() and not path.startswith(("tests/",
                                                             "debian/")):
                    if b"example.org" in tarball.extractfile(member).read():
                        found.append(path)
        assert found == []

    def test_latest_names_the_version(self, release, version):
        assert (release / "LATEST").read_text() == version + "\n"


class TestLocation:
    """The location has no default: without it, or with one that is not an
    https:// address, nothing is written."""

    @pytest.mark.parametrize("options, message", [
        pytest.param(["--homepage", HOMEPAGE], "--location",
                     id="no-location"),
        pytest.param(["--location", LOCATION], "--homepage",
                     id="no-homepage"),
        pytest.param(["--location", "http://example.org/tolvex",
                      "--homepage", HOMEPAGE], "not an https:// address",
                     id="plain-http"),
        pytest.param(["--location", "", "--homepage", HOMEPAGE],
                     "not an https:// address", id="empty"),
    ])
    def test_refused(self, pytestconfig, tmp_path, options, message):
        done = write_manifests(pytestconfig, tmp_path / "out", *options)
        assert done.returncode == 2
        assert message in done.stderr
        assert not (tmp_path / "out").exists()


class TestWinget:
    @pytest.mark.parametrize("kind", sorted(SCHEMAS))
    def test_valid_against_its_schema(self, winget, kind, version):
        manifest, text = winget[kind]
        jsonschema.validate(manifest, SCHEMAS[kind],
                            format_checker=jsonschema.FormatChecker())
        assert manifest["PackageIdentifier"] == IDENTIFIER
        assert manifest["PackageVersion"] == version
        assert text.startswith(
            "# yaml-language-server: $schema=https://aka.ms/winget-manifest."
            "%s.1.10.0.schema.json\n" % kind)

    @pytest.mark.parametrize("kind, change", [
        pytest.param("version", {"Homepage": HOMEPAGE}, id="unknown-field"),
        pytest.param("version", {"ManifestVersion": "1.6.0"},
                     id="older-manifest-version"),
        pytest.param("installer", {"ReleaseDate": "14 Dec 2026"},
                     id="date-not-iso"),
        pytest.param("installer", {"Installers": []}, id="no-installer"),
        pytest.param("defaultLocale", {"Tags": ["date", "date"]},
                     id="tag-twice"),
        pytest.param("defaultLocale", {"LicenseUrl": "ftp://example.org/x"},
                     id="url-not-http"),
    ])
    def test_schema_refuses(self, winget, kind, change):
        # The restated schemas can fail where winget's would.
        manifest = dict(winget[kind][0], **change)
        with pytest.raises(jsonschema.ValidationError):
            jsonschema.validate(manifest, SCHEMAS[kind],
                                format_checker=jsonschema.FormatChecker())

    def test_the_locale_of_the_set(self, winget):
        assert winget["version"][0]["DefaultLocale"] == \
            winget["defaultLocale"][0]["PackageLocale"] == "en-US"

    def test_installs_each_zip_as_a_portable_program(self, winget, zips,
                                                     version, release_date):
        manifest = winget["installer"][0]
        assert manifest["InstallerType"] == "zip"
        assert manifest["NestedInstallerType"] == "portable"
        assert manifest["NestedInstallerFiles"] == [
            {"RelativeFilePath": "tolvex.exe",
             "PortableCommandAlias": "tolvex"}]
        assert manifest["ReleaseDate"] == release_date
        installers = {i["Architecture"]: i for i in manifest["Installers"]}
        assert len(installers) == len(manifest["Installers"]) == len(zips)
        for name, (machine, _, digest) in zips.items():
            assert installers[machine] == {
                "Architecture": machine, "InstallerUrl": url(version, name),
                "InstallerSha256": digest.upper()}

    def test_the_release_s_addresses(self, winget, assets, version):
        locale = winget["defaultLocale"][0]
        assert locale["PackageUrl"] == locale["PublisherUrl"] == HOMEPAGE
        for field, name in [("LicenseUrl", "LICENSE"),
                            ("ReleaseNotesUrl", "NEWS")]:
            assert locale[field] == url(version, name)
            assert name in assets
        assert locale["License"] == "MIT"
        assert "date" in locale["Tags"]


class TestScoop:
    @pytest.mark.parametrize("field", ["version", "description", "homepage",
                                       "license", "architecture", "bin",
                                       "checkver", "autoupdate"])
    def test_has_field(self, scoop, field):
        assert scoop.get(field) not in (None, "", {}), field

    def test_names_each_zip_with_its_sha256(self, scoop, zips, version):
        assert scoop["version"] == version
        assert scoop["bin"] == "tolvex.exe"
        assert scoop["homepage"] == HOMEPAGE
        assert scoop["architecture"] == {
            bits: {"url": url(version, name), "hash": digest}
            for name, (_, bits, digest) in zips.items()}

    def test_checkver_reads_the_version_from_latest(self, scoop, release,
                                                    version):
        checkver = scoop["checkver"]
        assert checkver["url"] == LOCATION + "/LATEST"
        found = re.search(checkver["regex"], (release / "LATEST").read_text(),
                          re.M)
        assert found and found.group(1) == version

    def test_autoupdate_names_this_release_as_the_next(self, scoop, release,
                                                       zips, version):
        # The next release's addresses, with this version put in, are this
        # one's; its hash, read from SHA256SUMS beside the zip as scoop
        # reads it, is the zip's.
        autoupdate = scoop["autoupdate"]
        sums = (release / version / "SHA256SUMS").read_text()
        for name, (_, bits, digest) in zips.items():
            address = autoupdate["architecture"][bits]["url"].replace(
                "$version", version)
            assert address == scoop["architecture"][bits]["url"]
            baseurl, basename = address.rsplit("/", 1)
            assert autoupdate["hash"]["url"].replace("$baseurl", baseurl) == \
                url(version, "SHA256SUMS")
            pattern = autoupdate["hash"]["regex"].replace(
                "$basename", re.escape(basename))
            found = re.search(pattern, sums, re.M)
            assert found and found.group(1) == digest, name


def test_both_package_managers_agree(winget, scoop):
    locale = winget["defaultLocale"][0]
    assert locale["ShortDescription"] == scoop["description"]
    assert locale["License"] == scoop["license"]
    urls = {i["InstallerUrl"] for i in winget["installer"][0]["Installers"]}
    assert urls == {a["url"] for a in scoop["architecture"].values()}
