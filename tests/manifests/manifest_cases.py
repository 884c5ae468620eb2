"""winget's manifest set and scoop's manifest, as scripts/write-manifests
wrote them, checked against the zips they are for (each zip named by its
address, with its SHA-256, for its machine) and against the fields each
format documents as required: winget's manifest schemas 1.6.0 (version,
installer and defaultLocale manifests), and scoop's app manifests."""

import glob
import hashlib
import json
import os
import re

import pytest
import yaml

IDENTIFIER = "Tolvex.Tolvex"
# A zip's name ends in its machine; what winget and scoop call it.
MACHINES = {"x86": ("x86", "32bit"), "AMD64": ("x64", "64bit")}


@pytest.fixture(scope="module")
def zips(pytestconfig):
    """{name: (winget's machine, scoop's, SHA-256)} of the zips given."""
    found = {}
    for path in pytestconfig.option.zip:
        name = os.path.basename(path)
        machine = re.fullmatch(r"tolvex-[0-9.]+-windows-(\w+)\.zip", name)
        assert machine and machine.group(1) in MACHINES, name
        with open(path, "rb") as f:
            digest = hashlib.sha256(f.read()).hexdigest()
        found[name] = MACHINES[machine.group(1)] + (digest,)
    return found


@pytest.fixture(scope="module")
def version(zips):
    versions = {re.match(r"tolvex-([0-9.]+)-", name).group(1)
                for name in zips}
    assert len(versions) == 1, versions
    return versions.pop()


def winget_folder(pytestconfig, version):
    return os.path.join(pytestconfig.option.manifests, "winget", "manifests",
                        "t", "Tolvex", "Tolvex", version)


@pytest.fixture(scope="module")
def winget(pytestconfig, version):
    """{manifest type: the manifest} of the set for the zips' version."""
    folder = winget_folder(pytestconfig, version)
    manifests = {}
    for path in sorted(glob.glob(os.path.join(folder, "*.yaml"))):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        manifest = yaml.safe_load(text)
        kind = manifest["ManifestType"]
        assert kind not in manifests, "two %s manifests" % kind
        # The file's name says its type, and its first line its schema.
        assert os.path.basename(path) == {
            "version": IDENTIFIER + ".yaml",
            "installer": IDENTIFIER + ".installer.yaml",
            "defaultLocale": IDENTIFIER + ".locale.%s.yaml"
                             % manifest.get("PackageLocale")}[kind], path
        assert text.startswith(
            "# yaml-language-server: $schema=https://aka.ms/winget-manifest."
            "%s.%s.schema.json\n" % (kind, manifest["ManifestVersion"])), path
        manifests[kind] = manifest
    return manifests


@pytest.fixture(scope="module")
def scoop(pytestconfig):
    with open(os.path.join(pytestconfig.option.manifests, "scoop",
                           "tolvex.json"), encoding="utf-8") as f:
        return json.load(f)


# The fields each winget manifest type requires.
WINGET_REQUIRED = [
    ("version", ["PackageIdentifier", "PackageVersion", "DefaultLocale",
                 "ManifestType", "ManifestVersion"]),
    ("installer", ["PackageIdentifier", "PackageVersion", "Installers",
                   "ManifestType", "ManifestVersion"]),
    ("defaultLocale", ["PackageIdentifier", "PackageVersion", "PackageLocale",
                       "Publisher", "PackageName", "License",
                       "ShortDescription", "ManifestType", "ManifestVersion"]),
]


@pytest.mark.parametrize("kind,fields", WINGET_REQUIRED,
                         ids=[kind for kind, _ in WINGET_REQUIRED])
def test_winget_manifest_has_its_required_fields(winget, version, kind,
                                                  fields):
    manifest = winget[kind]
    missing = [f for f in fields if manifest.get(f) in (None, "", [])]
    assert not missing, "%s manifest lacks %s" % (kind, missing)
    assert manifest["PackageIdentifier"] == IDENTIFIER
    assert str(manifest["PackageVersion"]) == version
    assert manifest["ManifestVersion"] == "1.6.0"


def test_winget_set_is_complete(winget):
    assert sorted(winget) == ["defaultLocale", "installer", "version"]
    assert winget["version"]["DefaultLocale"] == \
        winget["defaultLocale"]["PackageLocale"]


def installers_by_machine(winget):
    installers = winget["installer"]["Installers"]
    machines = [i["Architecture"] for i in installers]
    assert len(set(machines)) == len(machines), machines
    return {i["Architecture"]: i for i in installers}


def test_winget_installs_the_zips_as_portable_programs(winget, zips):
    manifest = winget["installer"]
    installers = installers_by_machine(winget)
    assert sorted(installers) == sorted(m for m, _, _ in zips.values())
    for installer in installers.values():
        # Each installer's own fields, else the manifest's for all.
        def field(name):
            return installer.get(name, manifest.get(name))
        assert field("InstallerType") == "zip"
        assert field("NestedInstallerType") == "portable"
        assert field("NestedInstallerFiles") == [
            {"RelativeFilePath": "tolvex.exe",
             "PortableCommandAlias": "tolvex"}]


def test_winget_names_each_zip_with_its_sha256(winget, zips):
    installers = installers_by_machine(winget)
    for name, (machine, _, digest) in zips.items():
        installer = installers[machine]
        assert installer["InstallerUrl"].startswith("https://")
        assert installer["InstallerUrl"].endswith("/" + name)
        assert installer["InstallerSha256"] == digest.upper(), name


# The fields scoop's app manifests require, and those tolvex's must have.
SCOOP_REQUIRED = ["version", "description", "homepage", "license",
                  "architecture", "bin"]


@pytest.mark.parametrize("field", SCOOP_REQUIRED)
def test_scoop_manifest_has_its_required_field(scoop, field):
    assert scoop.get(field) not in (None, "", {}), field


def test_scoop_names_each_zip_with_its_sha256(scoop, zips, version):
    assert scoop["version"] == version
    assert scoop["bin"] == "tolvex.exe"
    architecture = scoop["architecture"]
    assert sorted(architecture) == sorted(b for _, b, _ in zips.values())
    for name, (_, bits, digest) in zips.items():
        assert architecture[bits]["url"].startswith("https://")
        assert architecture[bits]["url"].endswith("/" + name)
        assert architecture[bits]["hash"] == digest, name


def test_both_package_managers_agree(winget, scoop):
    locale = winget["defaultLocale"]
    assert locale["ShortDescription"] == scoop["description"]
    assert locale["License"] == scoop["license"]
    assert locale["PackageUrl"] == scoop["homepage"]
    urls = {i["InstallerUrl"] for i in winget["installer"]["Installers"]}
    assert urls == {a["url"] for a in scoop["architecture"].values()}
