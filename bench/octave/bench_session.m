% S = bench_session (): the state of one benchmark child, from its argv
% (module folder, mode, memory file; see bench_children). Puts the module
% folder and this folder on the path. S.mode is "memory" or "time"; S.mem
% holds the memory figures (measured in memory mode, read in time mode).
function S = bench_session ()
  args = argv ();
  if (numel (args) < 3)
    error ("bench: run through bench_children (module folder, mode, memory file)");
  end
  addpath (args{1});
  addpath (fileparts (mfilename ("fullpath")));
  S.mode = args{2};
  S.file = args{3};
  S.mem = struct ();
  S.times = struct ();
  if (strcmp (S.mode, "time") && exist (S.file, "file"))
    S.mem = load (S.file).mem;
  end
end
