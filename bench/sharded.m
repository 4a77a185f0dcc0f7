% The sharded calls on the workers of octave-parallel against one call of
% the module and the vectorised m-code peer with OpenBLAS on every thread
% (bench/octave/sharded_peers.m), on the Fashion-MNIST training set. The
% modules run on one thread in each worker; only the peer uses the BLAS
% threads. The plot goes to bench_sharded.png in the build folder.
args = argv ();
if (numel (args) >= 1), moddir = args{1}; else, moddir = fullfile (pwd, "octave"); end
here = fileparts (mfilename ("fullpath"));
addpath (fullfile (here, "octave"));
n = nproc ("current");
configs = {sprintf("OpenBLAS on %d threads for the peer", n), ...
           sprintf("OPENBLAS_NUM_THREADS=%d OMP_NUM_THREADS=%d", n, n)};
bench_children (fullfile (here, "octave", "sharded_peers.m"), moddir, configs);
