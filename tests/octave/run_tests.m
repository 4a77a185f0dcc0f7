% Runs every test_*.m file in this folder with Octave's test framework,
% against the modules in the folder given as the first command-line argument
% (default: build/octave), prints a line per file and a closing
% "N passed, M failed" line, and exits non-zero on any failure.
1;

here = fileparts (mfilename ("fullpath"));
root = fileparts (fileparts (here));
args = argv ();
if (numel (args) >= 1)
  moddir = args{1};
else
  moddir = fullfile (root, "build", "octave");
end
addpath (here);
addpath (fullfile (root, "toolbox"));
addpath (moddir);   % in front of toolbox/, so the compiled modules win
registry = fullfile (fileparts (moddir), "octave-tests");   % nanomex_registry
if (exist (registry, "dir"))
  addpath (registry);
end

% The suites here, then the checks in every toolbox file that has any (the
% help files of the modules among them: their examples run here).
suites = arrayfun (@(f) f.name(1:end-2), dir (fullfile (here, "test_*.m")), ...
                   "UniformOutput", false);
tools = arrayfun (@(f) f.name(1:end-2), dir (fullfile (root, "toolbox", "*.m")), ...
                  "UniformOutput", false);
has_checks = @(t) ! isempty (regexp (fileread (fullfile (root, "toolbox", [t ".m"])), ...
                                     '^%!', "once", "lineanchors"));
helps = tools(cellfun (has_checks, tools));
passed = 0;
failed = 0;
for name = [suites(:); helps(:)]'
  name = name{1};
  [n, nmax, nxfail, nbug, nskip, nrtskip, nregr] = test (name, "quiet", stdout);
  bad = nmax - n - nxfail - nbug - nskip - nrtskip - nregr;
  printf ("%-40s %3d passed, %d failed\n", name, n, bad + nregr);
  passed += n;
  failed += bad + nregr;
end
printf ("%d passed, %d failed\n", passed, failed);
if (failed > 0)
  exit (1);   % a clean finish exits with 0 by itself
end
