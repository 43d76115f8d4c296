"""The Python module `vortanx` built by the project's CMake build, for `pip install .`.

The extension is the CMake target vortanx_python, configured for the interpreter that runs
pip (sys.executable) without the tests, benchmarks or figures' program, built in setuptools'
build folder and copied to where setuptools installs extensions.
"""
import os
import pathlib
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        source = pathlib.Path(__file__).resolve().parent
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        build.mkdir(parents=True, exist_ok=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(min(8, os.cpu_count() or 1)))
        subprocess.run(["cmake", "-S", str(source), "-B", str(build), "-G", "Ninja",
                        "-DCMAKE_BUILD_TYPE=Release", "-DVORTANX_TESTS=OFF",
                        "-DVORTANX_BENCHMARKS=OFF", f"-DPython_EXECUTABLE={sys.executable}"],
                       check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "vortanx_python", "-j", jobs],
                       check=True)
        built = next((build / "python").glob("vortanx*.so"))
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


os.makedirs(pathlib.Path(__file__).resolve().parent / "build-pip", exist_ok=True)
# setuptools builds in build-pip/, beside the CMake build folders build/ and build-asan/.
setup(ext_modules=[Extension("vortanx", sources=[])], cmdclass={"build_ext": CMakeBuild},
      options={"build": {"build_base": "build-pip"}, "egg_info": {"egg_base": "build-pip"}})
