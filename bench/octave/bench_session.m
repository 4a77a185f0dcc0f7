% S = bench_session (): the state of one benchmark child, from its argv
% (module folder, mode, memory file, peer file; see bench_children). Puts
% the module folder and this folder on the path. S.mode is "memory", "time"
% or "peer"; S.mem holds the memory figures (measured in memory mode, read
% in time mode); S.peer the peers' times (kept by a peer child with
% bench_finish, read in time mode; empty where no peer child ran).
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
  S.peerfile = "";
  if (numel (args) >= 4), S.peerfile = args{4}; end
  S.peer = struct ();
  if (strcmp (S.mode, "time") && exist (S.file, "file"))
    S.mem = load (S.file).mem;
  end
  if (strcmp (S.mode, "time") && ! isempty (S.peerfile) && exist (S.peerfile, "file"))
    S.peer = load (S.peerfile).peer;
  end
end
