% perceptron_objective, logistic_objective and perceptron_train against the
% same computations in vectorised Octave on OpenBLAS (bench/octave/
% network_kernel_peers.m). The goals are on one BLAS thread; a second run
% of the objectives with the BLAS on every thread is shown for information
% (the modules run on one thread, and their goals do not apply there).
args = argv ();
if (numel (args) >= 1), moddir = args{1}; else, moddir = fullfile (pwd, "octave"); end
here = fileparts (mfilename ("fullpath"));
addpath (fullfile (here, "octave"));
printf ("BLAS: %s\n", version ("-blas"));
printf ("(ratio: the peer's time over the module's; each time the median of several calls;\n");
printf (" peak extra: the most memory one call adds, results included, module vs peer)\n");
n = nproc ();
configs = {"OpenBLAS on one thread", "OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1"};
if (n > 1)
  configs(end+1, :) = {sprintf("OpenBLAS on %d threads (for information: the goals are for one thread)", n), ...
                       sprintf("OPENBLAS_NUM_THREADS=%d OMP_NUM_THREADS=%d NANOMEX_BENCH_NO_TRAINER=1", n, n)};
end
bench_children (fullfile (here, "octave", "network_kernel_peers.m"), moddir, configs);
