% bench_children (peers, moddir, configs): runs the benchmark script PEERS
% (argv: module folder, mode, memory file) in child Octave processes: once
% in "memory" mode, which measures every line's peak extra memory per call
% and keeps the figures in a file, then once in "time" mode per row of
% CONFIGS ({label, environment assignments; ...}), each printing its
% timings beside those memory figures.
% A row of CONFIGS may name a third column, the mode of that child ("time"
% when absent): a "peer" child times only the peers, in an environment of
% their own, and keeps their times in a second file that the "time"
% children after it read (see bench_session), so that the peers and the
% modules need not share one environment.
%
% The memory child runs with a fixed mmap threshold of 128 KiB (and the same
% trim threshold): every larger block is mapped when allocated and unmapped
% when released, so that resident memory follows what is in use and a call
% cannot look cheap by reusing blocks freed before it; one malloc arena and
% one BLAS thread keep that the same from run to run. The timing children
% keep the allocator as a user has it.
function bench_children (peers, moddir, configs)
  memfile = [tempname() ".txt"];
  peerfile = [tempname() ".txt"];
  cleanup = onCleanup (@() cellfun (@remove_file, {memfile, peerfile}));
  tunables = ["glibc.malloc.mmap_threshold=131072:glibc.malloc.trim_threshold=131072" ...
              ":glibc.malloc.arena_max=1"];
  run_child (["OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 GLIBC_TUNABLES=" tunables], ...
             peers, moddir, "memory", memfile, peerfile);
  for k = 1:rows (configs)
    mode = "time";
    if (columns (configs) >= 3 && ! isempty (configs{k, 3})), mode = configs{k, 3}; end
    printf ("--- %s\n", configs{k, 1});
    run_child (configs{k, 2}, peers, moddir, mode, memfile, peerfile);
  end
end

function run_child (env, peers, moddir, mode, memfile, peerfile)
  cmd = sprintf ("%s octave-cli --no-gui --norc --quiet --no-history '%s' '%s' %s '%s' '%s'", ...
                 env, peers, moddir, mode, memfile, peerfile);
  fflush (stdout);
  status = system (cmd);
  if (status != 0)
    error ("bench: %s (%s) exited with status %d", peers, mode, status);
  end
end

function remove_file (f)
  if (exist (f, "file")), unlink (f); end
end
