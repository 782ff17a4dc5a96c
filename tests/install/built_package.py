"""The Debian package, made by CPack from a complete build folder, as
`make deb` makes it."""
import os
import subprocess


def build_deb(build_dir, out_dir):
    """Writes the package into out_dir and returns its path."""
    # CPack stages the package below its output folder, so that two tests
    # packaging at once never share a staging tree.
    subprocess.run(["cpack", "-G", "DEB", "--config", os.path.join(build_dir, "CPackConfig.cmake"),
                    "-B", out_dir], check=True, capture_output=True, text=True)
    debs = [f for f in os.listdir(out_dir) if f.endswith(".deb")]
    assert len(debs) == 1, debs
    return os.path.join(out_dir, debs[0])
