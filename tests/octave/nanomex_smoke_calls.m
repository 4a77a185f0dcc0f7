% One quick, checked call of every module, by name: used to see that a build
% or an installed package works. Each entry raises an error if its module
% does not give the known result.
function calls = nanomex_smoke_calls ()
  calls.squash_interp = @() assert (squash_interp ([9.5 NaN]), [tanh(9.5) NaN], 1e-15);
  calls.matmul_probe = @() assert (evalc ("matmul_probe ([1 2; 3 4], [5; 6])"), ...
                                   sprintf ("2 x 1 array:\n  17.0000 \n  39.0000 \n*(C.dalloc): 2 \n"));
end
